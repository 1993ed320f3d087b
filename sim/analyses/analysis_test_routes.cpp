#include "analyses/analysis_catalogue.hpp"
#include "matchday/match_timeline.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "routes/test_route_guard.hpp"

// Routes with which the end-to-end tests find analyses to buy, play the payment provider
// (how the next confirmations answer, a payment page's button pressed) and give an account
// a clean slate. Present only with --test-routes; replies in the usual envelope.

namespace gscope::standin {

namespace {

constexpr sim_seconds min_lead = 30 * minute_seconds;  // still on sale for the whole test

// Not-started matches with analyses on sale, the earliest kick-off first: for each, its paid
// analyses on sale and how many free and unavailable ones it also has.
asio::awaitable<reply> cases(request_context& ctx) {
  sim_seconds now = ctx.state.matchday_time.now();
  json on_sale = json::array();
  for (const auto& m : ctx.state.matchday.matches()) {
    if (phase_at(m, now) != match_phase::not_started || m.kickoff - now < min_lead) continue;
    json paid = json::array();
    int free = 0, unavailable = 0;
    for (const auto& a : analyses_of(ctx.state.matchday, m)) {
      if (a.price_cents == 0)
        ++free;
      else if (a.sold_out)
        ++unavailable;
      else
        paid.push_back({{"predictionId", a.id}, {"priceCents", a.price_cents}});
    }
    if (paid.empty()) continue;
    on_sale.push_back({{"matchId", m.id},
                       {"paid", std::move(paid)},
                       {"free", free},
                       {"unavailable", unavailable}});
  }
  co_return envelope_ok(json{{"onSale", std::move(on_sale)}});
}

asio::awaitable<reply> script(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return test_bad_request("请求体须为 JSON 对象");
  auto kind = text_member(*body, "kind");
  if (kind != "content" && kind != "recharge")
    co_return test_bad_request("kind 须为 content 或 recharge");
  auto outcome = text_member(*body, "outcome").value_or("pending");
  if (outcome != "pending" && outcome != "succeed" && outcome != "expire" && outcome != "fail")
    co_return test_bad_request("outcome 须为 pending、succeed、expire 或 fail");
  auto after = whole_member(*body, "afterPolls", 0, 0, 100);
  if (!after) co_return test_bad_request("afterPolls 须为 0 到 100 的整数");
  auto& target =
      *kind == "content" ? ctx.state.analyses.content_script : ctx.state.analyses.recharge_script;
  target = {outcome, static_cast<int>(*after), text_member(*body, "failReason").value_or("")};
  co_return envelope_ok(json{{"kind", *kind}, {"outcome", outcome}, {"afterPolls", *after}});
}

asio::awaitable<reply> reset(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto name = body ? text_member(*body, "account") : std::nullopt;
  auto who = name ? ctx.state.accounts.find_by_login(*name) : std::nullopt;
  if (!who) co_return envelope_error(http::status::not_found, 404, "账号不存在");
  auto balance = whole_member(*body, "balanceCents", -1, 0, 100'000'000);
  if (!balance) co_return test_bad_request("balanceCents 须为非负整数");
  ctx.state.analyses.reset_account(who->id);
  if (*balance >= 0) ctx.state.wallets.set_balance_cents(who->id, *balance);
  co_return envelope_ok(
      json{{"account", *name}, {"balanceCents", ctx.state.wallets.balance_cents(who->id)}});
}

// Requests made while a test runs: how many confirmations a payment has had.
asio::awaitable<reply> payment(request_context& ctx) {
  auto p = ctx.state.analyses.find_payment(ctx.path_params.at("number"));
  if (!p) co_return envelope_error(http::status::not_found, 404, "支付单不存在");
  co_return envelope_ok(json{{"number", p->number}, {"status", p->status}, {"polls", p->polls}});
}

void add(router& routes, http::verb method, std::string_view path, route_handler handle) {
  routes.add({.method = method,
              .pattern = api_path(path),
              .throttled = false,
              .body_limit = 16 * 1024,
              .handle = loopback_only(std::move(handle))});
}

}  // namespace

void add_analysis_test_routes(router& routes) {
  add(routes, http::verb::get, "/__test/analyses/cases", cases);
  add(routes, http::verb::post, "/__test/analyses/reset", reset);
  add(routes, http::verb::post, "/__test/payments/script", script);
  add(routes, http::verb::get, "/__test/payments/{number}", payment);
}

}  // namespace gscope::standin
