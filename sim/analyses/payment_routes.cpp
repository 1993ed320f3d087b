/*
 * Both payment kinds share one path: a start route stores a PENDING row under a fresh number and
 * returns the page address, and each confirm or capture call loads the caller's own row, moves it
 * on one poll through advance, and, once it reads PAID, settles it in one transaction before
 * saving it back. The open /pay routes read and write the same analysis_store rows without a
 * session, so the page's button and the confirm calls meet only through the stored status. Whether
 * prediction is empty is what tells a content payment from a top-up everywhere here.
 */
#include <cstdio>

#include "analyses/analysis_catalogue.hpp"
#include "analyses/purchase_orders.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "store/epoch_clock.hpp"

// Card payments for an analysis and gold top-ups. Each gets a payment page of the stand-in's
// own, at /pay/{number}; the address handed to the client is its https form, as a payment
// provider's would be (the application opens nothing else), so a browser pointed at it needs
// something that answers https there: the end-to-end tests route it to the plain page. The
// confirmation asks the payment's state, which the page's button, or the test controls'
// script, moves on; a payment left unpaid for 30 minutes expires.

namespace gscope::standin {

namespace {

// Compared with created_ms in epoch milliseconds by both advance and pay, so a row older than 30
// minutes can neither be paid on the page nor turned PAID by the script.
constexpr std::int64_t payment_lifetime_ms = 30 * 60 * 1000;
// The largest amountCents a top-up accepts: 1'000'000 cents, shown by coins_text as 10000.00.
constexpr std::int64_t max_top_up_cents = 1'000'000;

// Every refusal before a payment exists answers HTTP 400 and carries its own code in the envelope.
reply refused(int code, std::string_view message) {
  return envelope_error(http::status::bad_request, code, message);
}

std::string pay_url(const shared_state& state, const std::string& number) {
  return "https://127.0.0.1:" + std::to_string(state.port) + "/pay/" + number;
}

// Moves a pending payment on by one confirmation: its age, then the script.
void advance(analysis_store::payment& p, const analysis_store::payment_script& script) {
  // Counted on every call, also after the row has left PENDING, so the test route sees how often
  // the client really asked.
  p.polls += 1;
  if (p.status != "PENDING") return;
  // Age is checked before the script, so a row past its lifetime turns EXPIRED even when the
  // script says succeed.
  if (epoch_ms_now() - p.created_ms > payment_lifetime_ms) {
    p.status = "EXPIRED";
    return;
  }
  // With after_polls 2 and outcome succeed, polls 1 and 2 stay PENDING and poll 3 turns PAID;
  // "pending" never moves the row here, only the page's button can.
  if (script.outcome == "pending" || p.polls <= script.after_polls) return;
  if (script.outcome == "succeed") p.status = "PAID";
  if (script.outcome == "expire") p.status = "EXPIRED";
  // The script's reason is copied so the confirm reply and the top-up refusal can show it.
  if (script.outcome == "fail") {
    p.status = "FAILED";
    p.fail_reason = script.fail_reason;
  }
}

// Another account's number reads as not found, just like a missing one; it reads ctx.user, so it
// serves only signed-in routes.
std::optional<analysis_store::payment> own_payment(request_context& ctx,
                                                   const std::string& number) {
  auto p = ctx.state.analyses.find_payment(number);
  if (!p || p->account != ctx.user->account_id) return std::nullopt;
  return p;
}

asio::awaitable<reply> start_content_payment(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto id = body ? text_member(*body, "predictionId") : std::nullopt;
  if (!id) co_return refused(400, "缺少 predictionId");
  auto a = find_analysis(ctx.state.matchday, *id);
  if (!a) co_return envelope_error(http::status::not_found, 404, "分析不存在");
  auto& store = ctx.state.analyses;
  std::int64_t account = ctx.user->account_id;
  // An analysis already unlocked answers success with an empty payUrl and null payNo instead of
  // opening a second payment.
  if (store.unlocked(account, a->id))
    co_return envelope_ok(json{{"unlocked", true}, {"payUrl", ""}, {"payNo", nullptr}});
  if (a->price_cents == 0) co_return refused(104025, "免费分析无需支付");
  // Sales are judged at the matchday clock's time, not the wall clock.
  if (a->sold_out || sales_closed(*a, ctx.state.matchday_time.now()))
    co_return refused(103023, "该分析已停售");

  // Positional fields in struct order: number, account, prediction, amount, status, fail reason,
  // polls, created time.
  analysis_store::payment p{
      store.next_number("CP"), account, a->id, a->price_cents, "PENDING", "", 0, epoch_ms_now()};
  store.add_payment(p);
  co_return envelope_ok(
      json{{"unlocked", false}, {"payUrl", pay_url(ctx.state, p.number)}, {"payNo", p.number}});
}

asio::awaitable<reply> confirm_content_payment(request_context& ctx) {
  auto p = own_payment(ctx, ctx.path_params.at("payNo"));
  // A top-up number (empty prediction) is refused here, so the content and top-up routes cannot
  // settle each other's rows.
  if (!p || p->prediction.empty())
    co_return envelope_error(http::status::not_found, 104040, "支付单不存在");
  auto& store = ctx.state.analyses;
  // advance changes the local copy only; update_payment below writes it back, poll count included.
  advance(*p, store.content_script);
  if (p->status == "PAID") {
    // The order, the unlock and the SETTLED status are written in one transaction and committed
    // together.
    database::transaction tx(ctx.state.db);
    // If the analysis is no longer in the catalogue, no order is recorded, though the unlock still
    // happens.
    if (auto a = find_analysis(ctx.state.matchday, p->prediction))
      record_analysis_order(ctx.state.db, ctx.state.matchday, p->account, p->number, *a, "CARD");
    store.unlock(p->account, p->prediction, "CARD");
    // SETTLED is not PENDING, so advance leaves it alone and a later confirm skips this block and
    // answers unlocked again.
    p->status = "SETTLED";
    store.update_payment(*p);
    tx.commit();
  } else {
    store.update_payment(*p);
  }
  if (p->status == "SETTLED")
    co_return envelope_ok(
        json{{"unlocked", true}, {"expired", false}, {"status", "PAID"}, {"failReason", nullptr}});
  // Still pending after this poll gives HTTP 409 with 104029, telling the client to ask again.
  if (p->status == "PENDING")
    co_return envelope_error(http::status::conflict, 104029, "支付尚未确认");
  // EXPIRED is reported as status CLOSED with expired true; FAILED stays FAILED with its reason,
  // or null when it has none.
  bool expired = p->status == "EXPIRED";
  co_return envelope_ok(
      json{{"unlocked", false},
           {"expired", expired},
           {"status", expired ? "CLOSED" : "FAILED"},
           {"failReason", p->fail_reason.empty() ? json(nullptr) : json(p->fail_reason)}});
}

asio::awaitable<reply> start_top_up(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  if (!body) co_return refused(400, "请求体须为 JSON 对象");
  auto amount = body->find("amountCents");
  // amountCents must be a JSON integer from 1 to max_top_up_cents; a fraction, a string or a
  // missing field gets 106601.
  if (amount == body->end() || !amount->is_number_integer() || amount->get<std::int64_t>() < 1 ||
      amount->get<std::int64_t>() > max_top_up_cents)
    co_return refused(106601, "充值金额无效");
  // An absent channel compares unequal too, so only an explicit STRIPE passes.
  if (text_member(*body, "channel") != "STRIPE") co_return refused(106600, "不支持的支付渠道");

  auto& store = ctx.state.analyses;
  // The empty prediction marks this row as a top-up for every other route.
  analysis_store::payment p{store.next_number("RC"),
                            ctx.user->account_id,
                            "",
                            amount->get<std::int64_t>(),
                            "PENDING",
                            "",
                            0,
                            epoch_ms_now()};
  store.add_payment(p);
  co_return envelope_ok(json{{"orderNo", p.number},
                             {"payUrl", pay_url(ctx.state, p.number)},
                             {"amountCents", p.amount_cents}});
}

// Idempotent: a second capture of a credited top-up credits nothing more.
asio::awaitable<reply> capture_top_up(request_context& ctx) {
  auto p = own_payment(ctx, ctx.path_params.at("orderNo"));
  if (!p || !p->prediction.empty())
    co_return envelope_error(http::status::not_found, 104040, "充值单不存在");
  auto& store = ctx.state.analyses;
  advance(*p, store.recharge_script);
  if (p->status == "PAID") {
    database::transaction tx(ctx.state.db);
    auto& wallets = ctx.state.wallets;
    // The balance is read and then set within the transaction, together with the order record and
    // the CREDITED status.
    wallets.set_balance_cents(p->account, wallets.balance_cents(p->account) + p->amount_cents);
    // CREDITED is not PENDING, so advance leaves it as it is and a repeated capture only reports
    // the balance again.
    p->status = "CREDITED";
    record_top_up_order(ctx.state.db, p->account, p->number, p->amount_cents);
    store.update_payment(*p);
    tx.commit();
  } else {
    store.update_payment(*p);
  }
  if (p->status == "CREDITED")
    co_return envelope_ok(json{{"orderNo", p->number},
                               {"status", "CREDITED"},
                               {"amountCents", p->amount_cents},
                               {"balanceCents", ctx.state.wallets.balance_cents(p->account)}});
  // Pending answers 409 so the client polls again; expired and failed rows get 400 refusals with
  // their own codes.
  if (p->status == "PENDING")
    co_return envelope_error(http::status::conflict, 106602, "渠道尚未确认收款");
  if (p->status == "EXPIRED") co_return refused(106603, "充值单已过期，请重新发起");
  // A failure without a scripted reason falls back to a generic message.
  co_return refused(106604, p->fail_reason.empty() ? "支付失败" : p->fail_reason);
}

// Splits cents into whole units and two digits: 1234 gives "12.34", 5 gives "0.05".
std::string coins_text(std::int64_t cents) {
  char buffer[48];
  std::snprintf(buffer, sizeof buffer, "%lld.%02lld", static_cast<long long>(cents / 100),
                static_cast<long long>(cents % 100));
  return buffer;
}

// The title goes into both <title> and <h1>; callers pass only fixed titles.
reply page(std::string_view title, const std::string& content) {
  return bytes_reply(http::status::ok, "text/html; charset=utf-8",
                     "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\"><title>" +
                         std::string(title) +
                         "</title></head><body style=\"font-family:sans-serif;max-width:28rem;"
                         "margin:3rem auto\"><h1>" +
                         std::string(title) + "</h1>" + content + "</body></html>");
}

// The number is only ever echoed after it was found, so the page holds no outside text.
asio::awaitable<reply> payment_page(request_context& ctx) {
  // Open route with no session, so the number alone is enough to view the page.
  auto p = ctx.state.analyses.find_payment(ctx.path_params.at("number"));
  if (!p)
    co_return bytes_reply(http::status::not_found, "text/html; charset=utf-8",
                          "<h1>支付单不存在</h1>");
  std::string what = p->prediction.empty() ? "充值金币" : "解锁分析 " + p->prediction;
  std::string content = "<p>支付单 <code>" + p->number + "</code></p><p>" + what + "</p><p>金额 " +
                        coins_text(p->amount_cents) + " 美元</p>";
  // Only a PENDING row gets the button, whose form posts back to this same path and so reaches
  // pay; a pending row past its lifetime still shows it, and pay then refuses.
  if (p->status == "PENDING")
    content += "<form method=\"post\"><button type=\"submit\">确认支付</button></form>";
  else
    content += "<p data-status=\"" + p->status + "\">该支付单已处理（" + p->status + "）</p>";
  co_return page("GOALSCOPE 收银台（演示）", content);
}

asio::awaitable<reply> pay(request_context& ctx) {
  auto p = ctx.state.analyses.find_payment(ctx.path_params.at("number"));
  if (!p)
    co_return bytes_reply(http::status::not_found, "text/html; charset=utf-8",
                          "<h1>支付单不存在</h1>");
  // It only marks the row PAID; the unlock or the credit happens on the client's next confirm or
  // capture, which finds PAID and settles it.
  if (p->status == "PENDING" && epoch_ms_now() - p->created_ms <= payment_lifetime_ms) {
    p->status = "PAID";
    ctx.state.analyses.update_payment(*p);
    co_return page("支付成功", "<p data-status=\"PAID\">请回到 GOALSCOPE足球助手 完成确认。</p>");
  }
  co_return page("无法支付", "<p data-status=\"" + p->status + "\">该支付单已处理或已过期。</p>");
}

// Every route here shares the 16 KiB body limit; access decides whether a session is checked.
void add(router& routes, http::verb method, std::string pattern, route_access access,
         route_handler handle) {
  routes.add({.method = method,
              .pattern = std::move(pattern),
              .access = access,
              .body_limit = 16 * 1024,
              .handle = std::move(handle)});
}

}  // namespace

// The /pay pages sit outside api_path and are open; the order and wallet routes need a session.
void add_payment_routes(router& routes) {
  using enum http::verb;
  add(routes, post, api_path("/orders/content-payments"), route_access::signed_in,
      start_content_payment);
  add(routes, post, api_path("/orders/content-payments/{payNo}/confirm"), route_access::signed_in,
      confirm_content_payment);
  add(routes, post, api_path("/wallet/recharges"), route_access::signed_in, start_top_up);
  add(routes, post, api_path("/wallet/recharges/{orderNo}/capture"), route_access::signed_in,
      capture_top_up);
  add(routes, get, "/pay/{number}", route_access::open, payment_page);
  add(routes, post, "/pay/{number}", route_access::open, pay);
}

}  // namespace gscope::standin
