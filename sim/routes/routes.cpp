/*
 * Registers every route group into one router. The test groups are added only when
 * options.test_routes is set, so without it none of their paths exist.
 */
#include "routes/routes.hpp"

#include "orders/order_routes.hpp"

namespace gscope::standin {

void add_all_routes(router& routes, const standin_options& options) {
  add_auth_routes(routes);
  add_user_routes(routes);
  add_avatar_routes(routes);
  add_match_routes(routes);
  add_official_ai_routes(routes);
  add_registration_routes(routes);
  add_email_routes(routes);
  add_cross_side_routes(routes);
  add_gold_routes(routes);
  add_application_routes(routes);
  add_update_routes(routes, options);
  add_ledger_routes(routes, options);
  add_order_routes(routes);
  add_agent_routes(routes, options);
  add_stream_routes(routes, options);
  add_analysis_routes(routes);
  add_payment_routes(routes);
  // Each test group is checked on its own, and all of them are added after the platform routes.
  if (options.test_routes) add_test_routes(routes);
  if (options.test_routes) add_account_test_routes(routes);
  if (options.test_routes) add_matchday_test_routes(routes);
  if (options.test_routes) add_feed_test_routes(routes);
  if (options.test_routes) add_order_test_routes(routes);
  if (options.test_routes) add_analysis_test_routes(routes);
}

}  // namespace gscope::standin
