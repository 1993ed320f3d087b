/*
 * Registers three unthrottled POST test routes. The first turns on or off a gate that holds refund
 * replies. The second settles a refund that is waiting for review, as approved or rejected, and
 * adjusts the wallet to match. The third inserts a PAID order dated a chosen number of hours in
 * the past. Each handler opens an order_store over the shared database for that request. Each
 * success reply is order_json with the current time and the account's wallet balance. Review works
 * only on an order already in REFUNDING, so a refund must have been applied for first.
 */
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "orders/order_refund.hpp"
#include "orders/order_routes.hpp"
#include "routes/routes.hpp"
#include "store/epoch_clock.hpp"

// Routes with which the tests play the platform's refund staff and make orders of a chosen
// age. Plain JSON replies without the envelope, as the other test routes give.

namespace gscope::standin {

namespace {

// Every validation failure in this file that is not a missing record answers HTTP 400 with code
// 400 through the error envelope.
reply bad_request(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

// An approved refund returns a bought analysis's gold; a top-up's gold was held out of the
// wallet when the refund was applied for, so its approval keeps it and its rejection gives
// it back.
void settle(shared_state& state, const order_row& order, bool approved) {
  // The balance is read once, and at most one branch adds to it. For example, a rejected 900-cent
  // RECHARGE on a 100-cent balance leaves 1000. An approved CONTENT order paid by CARD or STRIPE
  // leaves the wallet unchanged.
  std::int64_t balance = state.wallets.balance_cents(order.account_id);
  if (approved && order.kind == order_content && order.channel == "GOLD")
    state.wallets.set_balance_cents(order.account_id, balance + order.amount_cents);
  if (!approved && order.kind == order_recharge)
    state.wallets.set_balance_cents(order.account_id, balance + order.amount_cents);
}

asio::awaitable<reply> review_refund(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return bad_request("请求体须为 JSON 对象");
  order_store orders(ctx.state.db);
  // find_any is used, not find, so a test may name any account's order. A missing orderNo is
  // looked up as an empty number.
  auto order = orders.find_any(text_member(*body, "orderNo").value_or(""));
  if (!order) co_return envelope_error(http::status::not_found, 404, "订单不存在");
  // The order's existence is checked first, so an unknown order answers 404 even when status is
  // also bad.
  auto status = text_member(*body, "status").value_or("");
  if (status != "REFUNDED" && status != "REFUND_REJECTED")
    co_return bad_request("status 须为 REFUNDED 或 REFUND_REJECTED");
  // Any order not in REFUNDING gets 409, including one already reviewed, so one refund cannot be
  // settled twice.
  if (order->status != "REFUNDING")
    co_return envelope_error(http::status::conflict, 409, "该订单没有待审核的退款");
  order->status = status;
  order->review_comment = text_member(*body, "reviewComment");
  // The new status and reviewComment are stored before the wallet is changed. An absent
  // reviewComment stores nullopt.
  orders.set_refund(*order);
  settle(ctx.state, *order, status == "REFUNDED");
  // The balance is read after settle, so the reply shows the adjusted wallet.
  co_return json_reply(
      http::status::ok,
      order_json(*order, epoch_ms_now(), ctx.state.wallets.balance_cents(order->account_id)));
}

asio::awaitable<reply> make_order(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return bad_request("请求体须为 JSON 对象");
  auto who = ctx.state.accounts.find_by_login(text_member(*body, "account").value_or(""));
  if (!who) co_return envelope_error(http::status::not_found, 404, "账号不存在");
  // When type is absent, the order is a CONTENT order.
  auto kind = text_member(*body, "type").value_or(std::string(order_content));
  if (kind != order_content && kind != order_recharge)
    co_return bad_request("type 须为 CONTENT 或 RECHARGE");
  // json::value returns the given default when a member is absent: 900 cents and 1 hour.
  auto amount = body->value("amountCents", json(900));
  auto hours = body->value("ageHours", json(1));
  // is_number_integer rejects 9.5 and strings, and the second test rejects 0 and negative amounts.
  if (!amount.is_number_integer() || amount.get<std::int64_t>() <= 0)
    co_return bad_request("amountCents 须为正整数");
  // ageHours may be fractional, so 0.5 dates the order 1,800,000 ms back.
  if (!hours.is_number() || hours.get<double>() < 0) co_return bad_request("ageHours 须为非负数");

  order_store orders(ctx.state.db);
  order_row row;
  // The order number is drawn from the store for this kind before the row is filled.
  row.order_no = orders.next_order_no(kind);
  row.account_id = who->id;
  row.kind = kind;
  row.title = text_member(*body, "title").value_or(kind == order_content ? "测试分析" : "充值");
  row.amount_cents = amount.get<std::int64_t>();
  row.channel =
      text_member(*body, "payChannel").value_or(kind == order_content ? "GOLD" : "STRIPE");
  row.status = "PAID";
  // Example: with ageHours 2, created_ms is now minus 7,200,000.
  row.created_ms =
      epoch_ms_now() - static_cast<std::int64_t>(hours.get<double>() * 3600.0 * 1000.0);
  // The order is recorded as PAID without debiting any wallet.
  orders.add(row);
  co_return json_reply(http::status::ok,
                       order_json(row, epoch_ms_now(), ctx.state.wallets.balance_cents(who->id)));
}

// {refund: bool}: true holds every refund reply until a false lets them go.
asio::awaitable<reply> hold_refunds(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  // A default iterator stands in when there is no body. The next test checks !body first, so end()
  // is only taken on a real object.
  auto refund = body ? body->find("refund") : json::iterator{};
  if (!body || refund == body->end() || !refund->is_boolean())
    co_return bad_request("refund 须为布尔值");
  if (refund->get<bool>())
    refund_reply_gate().hold();
  else
    refund_reply_gate().release();
  // The reply shows the gate's state after the change and how many refund replies it is holding.
  co_return json_reply(http::status::ok, json{{"refund", refund_reply_gate().holding()},
                                              {"waiting", refund_reply_gate().waiting()}});
}

}  // namespace

void add_order_test_routes(router& routes) {
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/orders/hold"),
              .throttled = false,
              .handle = hold_refunds});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/orders/review"),
              .throttled = false,
              .handle = review_refund});
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/orders"),
              .throttled = false,
              .handle = make_order});
}

}  // namespace gscope::standin
