/*
 * Serves the signed-in account's order list and its refund applications. Both handlers get their
 * order_store through account_orders. apply_refund waits on the shared gate, then checks the body,
 * the order, the category and the reason, and asks refund_refused before writing. The order it
 * returns is rendered with the same order_json as the list.
 */
#include <charconv>

#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "orders/demo_orders.hpp"
#include "orders/order_refund.hpp"
#include "orders/order_routes.hpp"
#include "routes/routes.hpp"
#include "store/epoch_clock.hpp"

// The account's order history and its refund applications. A refund is only applied for
// here; the platform's staff decide it later (in the stand-in, a test route does). A top-up's
// gold is held out of the wallet from the application on, so that it can be neither spent nor
// counted again for a second top-up's refund while the decision is pending.

namespace gscope::standin {

namespace {

constexpr std::size_t reason_min = 5;
constexpr std::size_t reason_max = 500;
constexpr std::int64_t page_size_max = 50;
constexpr std::int64_t page_size_default = 20;

// A missing parameter, non-digit text, trailing characters or a value below 1 all give the
// fallback, so "pageNum=0" and "pageNum=2x" both read as the default.
std::int64_t number_param(const request_context& ctx, std::string_view name,
                          std::int64_t fallback) {
  auto text = ctx.target.param(name);
  if (!text) return fallback;
  std::int64_t value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value < 1) return fallback;
  return value;
}

asio::awaitable<reply> list_orders(request_context& ctx) {
  auto kind = ctx.target.param("type").value_or(std::string(order_content));
  if (kind != order_content && kind != order_recharge)
    co_return envelope_error(http::status::bad_request, 400, "type 须为 CONTENT 或 RECHARGE");
  auto orders = account_orders(ctx);
  // The page size is capped, so pageSize=200 lists 50 records.
  auto page =
      orders.list(ctx.user->account_id, kind, number_param(ctx, "pageNum", 1),
                  std::min(number_param(ctx, "pageSize", page_size_default), page_size_max));
  std::int64_t now = epoch_ms_now();
  // The balance is read once and shared by every record, so each refundable flag is judged against
  // the current wallet.
  std::int64_t balance = ctx.state.wallets.balance_cents(ctx.user->account_id);
  json records = json::array();
  for (const auto& row : page.records) records.push_back(order_json(row, now, balance));
  co_return envelope_ok({{"records", std::move(records)}, {"total", page.total}});
}

asio::awaitable<reply> apply_refund(request_context& ctx) {
  // The gate is awaited before anything is read, so a held request checks the order's state as it
  // is at release, not as it was on arrival.
  co_await refund_reply_gate().wait();
  auto body = json_object_body(ctx.req);
  if (!body) co_return envelope_error(http::status::bad_request, 400, "请求体须为 JSON 对象");
  auto orders = account_orders(ctx);
  // find gives nothing for another account's order, so that case is also a 404. The route pattern
  // guarantees that orderNo is captured.
  auto order = orders.find(ctx.user->account_id, ctx.path_params.at("orderNo"));
  if (!order) co_return envelope_error(http::status::not_found, 404, "订单不存在");
  auto category = text_member(*body, "category");
  if (!category || !is_refund_category(order->kind, *category))
    co_return envelope_error(http::status::bad_request, 400, "退款原因不在可申请范围内");
  auto reason = trimmed_text_member(*body, "reason");
  if (!reason || character_count(*reason) < reason_min)
    co_return envelope_error(http::status::bad_request, 400, "退款说明至少 5 个字");
  if (character_count(*reason) > reason_max)
    co_return envelope_error(http::status::bad_request, 400, "退款说明最多 500 个字");

  std::int64_t now = epoch_ms_now();
  std::int64_t balance = ctx.state.wallets.balance_cents(ctx.user->account_id);
  if (auto refused = refund_refused(*order, now, balance))
    co_return envelope_error(refused->status, refused->code, refused->message);
  order->status = "REFUNDING";
  order->refund_category = *category;
  order->refund_reason = *reason;
  order->refund_applied_ms = now;
  order->review_comment.reset();
  orders.set_refund(*order);
  if (order->kind == order_recharge) {
    // The reduced balance, not the one read earlier, goes into the reply, so the returned
    // refundable flag reflects the wallet after the hold.
    balance -= order->amount_cents;
    ctx.state.wallets.set_balance_cents(ctx.user->account_id, balance);
  }
  co_return envelope_ok(order_json(*order, now, balance));
}

}  // namespace

reply_gate& refund_reply_gate() {
  // A function-local static gives one gate, created on first use and shared by every refund
  // request.
  static reply_gate gate;
  return gate;
}

order_store account_orders(request_context& ctx) {
  order_store orders(ctx.state.db);
  auto me = ctx.state.accounts.find(ctx.user->account_id);
  // claim_seed returns true only once per account, so seeding happens once even though this runs
  // on every read.
  if (me && (me->username == "demo" || me->username == "expert") && orders.claim_seed(me->id))
    seed_demo_orders(orders, me->id, epoch_ms_now());
  return orders;
}

void add_order_routes(router& routes) {
  routes.add({.method = http::verb::get,
              .pattern = api_path("/orders"),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = list_orders});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/orders/{orderNo}/refund"),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = apply_refund});
}

}  // namespace gscope::standin
