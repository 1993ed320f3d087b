#pragma once
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/reply.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

using route_handler = std::function<asio::awaitable<reply>(request_context&)>;

enum class route_access {
  open,       // anyone
  signed_in,  // a valid access token; the handler finds the caller in ctx.user
  // Guests too; a caller that sends a token still has it checked, so that a signed-in client
  // whose token has expired learns it here and renews it rather than reading as a guest.
  guest_or_signed_in,
};

struct route {
  std::optional<http::verb> method;  // nothing: any method
  std::string pattern;               // a path; a segment "{name}" matches any one segment, a last
                                     // segment "{*name}" the rest of the path
  route_access access = route_access::open;
  bool throttled = true;  // counts against the caller's request budget
  std::size_t body_limit = 1 << 20;
  route_handler handle;
};

// The route table. Each group of routes adds itself; the table applies the budget and the
// session check before a handler runs, so handlers only hold their own logic.
class router {
 public:
  void add(route r);

  // The largest body any route for this target accepts, so that the session can refuse an
  // oversize upload before reading it.
  std::size_t body_limit_for(std::string_view path) const;
  // The largest body of any route, the bound while the target is not yet known.
  std::size_t largest_body_limit() const;

  asio::awaitable<reply> dispatch(request_context& ctx) const;

 private:
  std::vector<route> routes_;
};

}  // namespace gscope::standin
