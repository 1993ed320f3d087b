// Connections that have not yet shown the run's key. Anything on this machine can open
// them, and each holds a descriptor of the host: left unbounded, a few dozen idle ones run
// the host out of descriptors and the page can no longer reconnect. So they are capped,
// and the oldest gives way to a newcomer (a page connects and sends its key at once; only
// a connection that sends nothing stays waiting).
#pragma once

#include <cstddef>
#include <list>
#include <memory>

#include "beast.hpp"

namespace gscope {

class WaitingConnections {
 public:
  explicit WaitingConnections(std::size_t cap) : cap_(cap) {}

  // Counts `stream` as waiting; closes the oldest waiting ones beyond the cap. Event
  // thread only, like every call here.
  void admit(const std::shared_ptr<beast::tcp_stream>& stream);
  // `stream` showed the key, or ended: it no longer counts.
  void release(const std::shared_ptr<beast::tcp_stream>& stream);

  std::size_t size() const { return waiting_.size(); }

 private:
  std::size_t cap_;
  std::list<std::weak_ptr<beast::tcp_stream>> waiting_;
};

}  // namespace gscope
