// A loopback HTTP service that reads each request and never answers, holding the
// connection until told to let go: a model or agent that has gone quiet mid-generation.
#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "unique_fd.hpp"

namespace gscope::test {

class silent_service {
 public:
  silent_service();
  ~silent_service();  // lets go of every connection

  unsigned short port() const { return port_; }
  // Requests received in full and held unanswered now.
  int held();
  // Waits until `count` requests are held; false after 30 s.
  bool wait_until_held(int count);
  // Closes every held connection: each caller's request fails.
  void let_go();

 private:
  void serve();

  UniqueFd listener_;
  unsigned short port_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<UniqueFd> held_;
  bool stopping_ = false;
  std::jthread thread_;
};

}  // namespace gscope::test
