#include "net/shared_state.hpp"
#include "routes/routes.hpp"

namespace gscope::standin {

namespace {

// balance is in gold coins, as the page shows it and compares it with a price in cents / 100;
// balanceCents is the exact amount.
asio::awaitable<reply> gold(request_context& ctx) {
  std::int64_t cents = ctx.state.wallets.balance_cents(ctx.user->account_id);
  json coins = cents % 100 == 0 ? json(cents / 100) : json(static_cast<double>(cents) / 100.0);
  co_return envelope_ok(json{{"balance", std::move(coins)}, {"balanceCents", cents}});
}

}  // namespace

void add_gold_routes(router& routes) {
  routes.add({.method = http::verb::get,
              .pattern = api_path("/gold"),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = gold});
}

}  // namespace gscope::standin
