/*
 * Listens on an ephemeral loopback port and accepts connections one at a time on a background
 * thread. Each request head read in full keeps its socket in held_ under mutex_, and waiters are
 * notified through changed_. The destructor sets stopping_ and shuts the listener down to wake the
 * blocked accept. It joins the thread and only then closes the held connections, so no connection
 * can be added after they are cleared.
 */
#include "support/silent_service.hpp"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <chrono>
#include <stdexcept>
#include <string>

namespace gscope::test {
namespace {

// Reads until the end of the request's header (bodies here are small and follow at once).
bool read_request_head(int fd) {
  std::string text;
  char chunk[4096];
  while (text.find("\r\n\r\n") == std::string::npos) {
    pollfd p{fd, POLLIN, 0};
    // A client silent for 10 s is given up, and its connection closes when the caller's UniqueFd
    // goes out of scope.
    if (::poll(&p, 1, 10'000) <= 0) return false;
    auto n = ::recv(fd, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    text.append(chunk, static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

silent_service::silent_service() : listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  if (!listener_ || ::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_.get(), 64) != 0 ||
      ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  thread_ = std::jthread([this] { serve(); });
}

silent_service::~silent_service() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  ::shutdown(listener_.get(), SHUT_RDWR);
  thread_.join();
  let_go();
}

void silent_service::serve() {
  for (;;) {
    // After shutdown the blocked accept fails, and the empty descriptor ends the loop below.
    UniqueFd connection(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
    bool whole = connection && read_request_head(connection.get());
    std::lock_guard lock(mutex_);
    // stopping_ is checked after the read, so a connection accepted during shutdown is closed
    // instead of held.
    if (stopping_ || !connection) return;
    if (whole) held_.push_back(std::move(connection));
    // Notifies even when nothing was added; waiters recheck their count.
    changed_.notify_all();
  }
}

int silent_service::held() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(held_.size());
}

bool silent_service::wait_until_held(int count) {
  std::unique_lock lock(mutex_);
  // The predicate's value is returned, so a count reached just as 30 s runs out still gives true.
  return changed_.wait_for(lock, std::chrono::seconds(30), [&] { return static_cast<int>(held_.size()) >= count; });
}

void silent_service::let_go() {
  std::lock_guard lock(mutex_);
  held_.clear();
}

}  // namespace gscope::test
