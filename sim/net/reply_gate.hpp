// Replies a test holds back until it lets them go, so that an end-to-end test can act while a
// request is under way (switch screens, start another action) and then decide when the answer
// arrives, without guessing at delays. Each held reply waits on a timer of its own, which a
// release cancels; a reply is never held longer than max_hold, so a forgotten hold cannot keep
// a connection forever. The server runs on one thread, so nothing here is locked.
#pragma once
#include <chrono>
#include <cstddef>
#include <memory>
#include <vector>

#include "net/asio_compat.hpp"

namespace gscope::standin {

class reply_gate {
 public:
  static constexpr std::chrono::seconds max_hold{300};

  bool holding() const { return holding_; }
  // From now on every reply that passes wait() is held.
  void hold() { holding_ = true; }
  // Lets every held reply go, and the next ones pass at once.
  void release();
  // Replies waiting now.
  std::size_t waiting() const;
  // Returns at once unless holding; else when released (or after max_hold).
  asio::awaitable<void> wait();

 private:
  bool holding_ = false;
  std::vector<std::weak_ptr<asio::steady_timer>> waiting_;
};

}  // namespace gscope::standin
