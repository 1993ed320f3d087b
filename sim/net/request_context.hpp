#pragma once
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "net/asio_compat.hpp"
#include "net/request_target.hpp"

namespace gscope::standin {

struct shared_state;

using request = http::request<http::string_body>;

// The signed-in caller, filled in by the router for routes that need a session.
struct caller {
  std::int64_t account_id = 0;
  std::string token_family;
};

// Everything a route handler sees of one request.
struct request_context {
  shared_state& state;
  const request& req;
  request_target target;
  std::string peer_address;
  std::map<std::string, std::string> path_params;  // from {name} segments of the route
  std::optional<caller> user;
};

}  // namespace gscope::standin
