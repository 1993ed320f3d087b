#include <sodium.h>

#include "agent/stream_routes.hpp"
#include "routes/routes.hpp"

// The stream egress keeps one desk: its egresses, recordings and scripted failures, and the
// secret its TURN credentials are signed with (new at every start of the stand-in).

namespace gscope::standin {

void add_stream_routes(router& routes, const standin_options& options) {
  auto desk = std::make_shared<stream_desk>();
  desk->dir_option = options.stream_dir;
  randombytes_buf(desk->turn_secret.data(), desk->turn_secret.size());
  add_stream_egress_routes(routes, desk);
  add_stream_relay_route(routes, desk);
  if (options.test_routes) add_stream_test_routes(routes, desk);
}

}  // namespace gscope::standin
