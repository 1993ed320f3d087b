#include <memory>

#include "agent/agent_routes.hpp"
#include "routes/routes.hpp"

// The model service and the cloud agent share one desk: the scripted modes and the request
// log that the test controls read and set.

namespace gscope::standin {

void add_agent_routes(router& routes, const standin_options& options) {
  auto desk = std::make_shared<agent_desk>();
  add_chat_routes(routes, desk);
  add_cloud_agent_routes(routes, desk);
  if (options.test_routes) add_agent_test_routes(routes, desk);
}

}  // namespace gscope::standin
