#include "waiting_connections.hpp"

namespace gscope {

void WaitingConnections::admit(const std::shared_ptr<beast::tcp_stream>& stream) {
  waiting_.remove_if([](const auto& weak) { return weak.expired(); });
  waiting_.push_back(stream);
  while (waiting_.size() > cap_) {
    if (auto oldest = waiting_.front().lock()) {
      // Its pending read ends with an error, which ends its session.
      beast::error_code ignored;
      oldest->socket().close(ignored);
    }
    waiting_.pop_front();
  }
}

void WaitingConnections::release(const std::shared_ptr<beast::tcp_stream>& stream) {
  waiting_.remove_if([&](const auto& weak) {
    auto live = weak.lock();
    return !live || live == stream;
  });
}

}  // namespace gscope
