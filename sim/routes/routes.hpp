#pragma once
#include <string>
#include <string_view>
#include <utility>

#include "net/router.hpp"
#include "standin_options.hpp"

namespace gscope::standin {

// Every platform REST path lives under this prefix.
inline constexpr std::string_view api_prefix = "/api/predictx";

inline std::string api_path(std::string_view path) {
  return std::string(api_prefix) + std::string(path);
}

// A read of the match catalogue: guests may call it, and a token that is sent is still checked.
inline void add_catalogue_read(router& routes, std::string_view path, route_handler handle) {
  routes.add({.method = http::verb::get,
              .pattern = api_path(path),
              .access = route_access::guest_or_signed_in,
              .body_limit = 64 * 1024,
              .handle = std::move(handle)});
}

// One function per group of routes; a new group adds its function here and to add_all_routes.
void add_auth_routes(router& routes);
void add_user_routes(router& routes);
void add_avatar_routes(router& routes);
void add_match_routes(router& routes);        // in matchday/
void add_official_ai_routes(router& routes);  // in matchday/
void add_test_routes(router& routes);
void add_registration_routes(router& routes);
void add_email_routes(router& routes);
void add_cross_side_routes(router& routes);
void add_gold_routes(router& routes);
void add_application_routes(router& routes);
void add_account_test_routes(router& routes);
void add_matchday_test_routes(router& routes);
void add_feed_test_routes(router& routes);
// The analyst's ledger (in ledger/), with its test control.
void add_ledger_routes(router& routes, const standin_options& options);
// The model service and the cloud agent (in agent/), with their test controls.
void add_agent_routes(router& routes, const standin_options& options);
// The cloud agent's stream egress and relay socket (in agent/), with their test controls.
void add_stream_routes(router& routes, const standin_options& options);
// The experts' analyses, their purchase and payments, and their test controls (in analyses/).
void add_analysis_routes(router& routes);
void add_payment_routes(router& routes);
void add_analysis_test_routes(router& routes);
void add_update_routes(router& routes, const standin_options& options);  // in update/

void add_all_routes(router& routes, const standin_options& options);

}  // namespace gscope::standin
