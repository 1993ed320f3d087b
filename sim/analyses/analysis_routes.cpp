/*
 * Serves the expert-analysis API: listing a match's analyses with paging, sorting and an on-sale
 * filter, reading one, and unlocking one for free, with gold or with a coupon. Every record goes
 * through analysis_record with a view built from the analysis store: whether this account unlocked
 * it, and the store's non-free unlocks added to base_sold. Gold and coupon unlocks make their
 * balance or coupon change and the unlock inside one database transaction. add_analysis_routes
 * registers every handler with a 16 KiB body limit.
 */
#include <algorithm>
#include <charconv>

#include "analyses/analysis_catalogue.hpp"
#include "analyses/purchase_orders.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"

// The experts' analyses of a match and the ways to unlock one that need no payment page:
// free, with gold, with an unlock coupon. Lists and details are readable by guests (every
// analysis locked for them); anything that unlocks needs a session.

namespace gscope::standin {

namespace {

// Always HTTP 400, carrying the given envelope code such as 103029.
reply refused(int code, std::string_view message) {
  return envelope_error(http::status::bad_request, code, message);
}

// An absent parameter gives the fallback; an empty, non-numeric, partly numeric or out-of-range
// value gives nullopt, which callers turn into a 400.
std::optional<int> whole_param(const request_context& ctx, std::string_view name, int fallback,
                               int low, int high) {
  auto text = ctx.target.param(name);
  if (!text) return fallback;
  int value = 0;
  auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (error != std::errc() || end != text->data() + text->size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Guests never see an analysis as unlocked; sold adds the store's paid and coupon unlocks to the
// drawn base_sold.
analysis_view view_of(const request_context& ctx, const expert_analysis& a) {
  analysis_view view;
  view.unlocked = ctx.user && ctx.state.analyses.unlocked(ctx.user->account_id, a.id);
  view.sold = a.base_sold + ctx.state.analyses.sold(a.id);
  return view;
}

json record_for(const request_context& ctx, const expert_analysis& a) {
  return analysis_record(ctx.state.matchday, a, ctx.state.matchday_time.now(), view_of(ctx, a));
}

asio::awaitable<reply> list_analyses(request_context& ctx) {
  auto match_id = ctx.target.param("matchId");
  if (!match_id || match_id->empty()) co_return refused(400, "缺少 matchId");
  // The bounds cap the page offset at 9999 * 100 = 999900 rows, so the size_t arithmetic below
  // cannot overflow.
  auto page = whole_param(ctx, "pageNum", 1, 1, 10'000);
  auto size = whole_param(ctx, "pageSize", 20, 1, 100);
  if (!page || !size) co_return refused(400, "分页参数无效");
  std::string sort = ctx.target.param("sort").value_or("LATEST");
  if (sort != "LATEST" && sort != "HOT") co_return refused(400, "sort 须为 LATEST 或 HOT");
  // Only the exact text "true" turns the filter on.
  bool on_sale_only = ctx.target.param("onlyOnSale") == "true";

  const match_plan* m = ctx.state.matchday.find(*match_id);
  if (!m) co_return envelope_error(http::status::not_found, 404, "比赛不存在");
  sim_seconds now = ctx.state.matchday_time.now();
  std::vector<std::pair<expert_analysis, analysis_view>> rows;
  for (auto& a : analyses_of(ctx.state.matchday, *m)) {
    auto view = view_of(ctx, a);
    // The on-sale filter drops free, sold-out and closed analyses, but keeps ones this viewer
    // already unlocked.
    if (on_sale_only && (a.price_cents == 0 || a.sold_out || sales_closed(a, now))) continue;
    rows.emplace_back(std::move(a), view);
  }
  // stable_sort keeps index order among ties. HOT sorts by sold count descending; LATEST sorts by
  // publication time descending, reversing analyses_of's oldest-first order.
  std::stable_sort(rows.begin(), rows.end(), [&](const auto& x, const auto& y) {
    if (sort == "HOT") return x.second.sold > y.second.sold;
    return x.first.published > y.first.published;
  });

  json records = json::array();
  // Page 2 of size 20 covers rows 20 to 39; a page past the end returns empty records but still
  // the full total.
  std::size_t from = static_cast<std::size_t>(*page - 1) * static_cast<std::size_t>(*size);
  for (std::size_t i = from; i < rows.size() && i < from + static_cast<std::size_t>(*size); ++i)
    records.push_back(analysis_record(ctx.state.matchday, rows[i].first, now, rows[i].second));
  co_return envelope_ok(json{{"records", std::move(records)},
                             {"total", rows.size()},
                             {"pageNum", *page},
                             {"pageSize", *size}});
}

asio::awaitable<reply> one_analysis(request_context& ctx) {
  auto a = find_analysis(ctx.state.matchday, ctx.path_params.at("id"));
  if (!a) co_return envelope_error(http::status::not_found, 404, "分析不存在");
  co_return envelope_ok(record_for(ctx, *a));
}

// The signed_in route access is what makes ctx.user non-null here. An already unlocked analysis is
// refused before the price check, so a paid one already bought answers 103029.
asio::awaitable<reply> free_unlock(request_context& ctx) {
  auto a = find_analysis(ctx.state.matchday, ctx.path_params.at("id"));
  if (!a) co_return envelope_error(http::status::not_found, 404, "分析不存在");
  auto& store = ctx.state.analyses;
  if (store.unlocked(ctx.user->account_id, a->id)) co_return refused(103029, "已解锁");
  if (a->price_cents > 0) co_return refused(103022, "付费内容，请购买后查看");
  store.unlock(ctx.user->account_id, a->id, "FREE");
  co_return envelope_ok(record_for(ctx, *a));
}

// Why a paid analysis cannot be sold now, if it cannot.
std::optional<reply> not_for_sale(const request_context& ctx, const expert_analysis& a) {
  // An earlier unlock is reported ahead of sold-out or closed, so a buyer sees 103029 rather than
  // 103023.
  if (ctx.state.analyses.unlocked(ctx.user->account_id, a.id)) return refused(103029, "已解锁");
  if (a.sold_out || sales_closed(a, ctx.state.matchday_time.now()))
    return refused(103023, "该分析已停售");
  return std::nullopt;
}

asio::awaitable<reply> gold_order(request_context& ctx) {
  auto body = json_object_body(ctx.req);
  auto id = body ? text_member(*body, "predictionId") : std::nullopt;
  if (!id) co_return refused(400, "缺少 predictionId");
  auto a = find_analysis(ctx.state.matchday, *id);
  if (!a) co_return envelope_error(http::status::not_found, 404, "分析不存在");
  if (auto refusal = not_for_sale(ctx, *a)) co_return *refusal;

  std::int64_t account = ctx.user->account_id;
  std::int64_t balance = ctx.state.wallets.balance_cents(account);
  // The balance is read before the transaction, and the new balance written inside it is computed
  // from that read.
  if (balance < a->price_cents) co_return refused(106002, "金币余额不足");
  auto& store = ctx.state.analyses;
  std::string order_no = store.next_number("GO");
  {
    // The wallet debit, the order record and the unlock are committed together, and only after all
    // three have run.
    database::transaction tx(ctx.state.db);
    ctx.state.wallets.set_balance_cents(account, balance - a->price_cents);
    record_analysis_order(ctx.state.db, ctx.state.matchday, account, order_no, *a, "GOLD");
    store.unlock(account, a->id, "GOLD");
    tx.commit();
  }
  co_return envelope_ok(json{{"orderNo", order_no},
                             {"predictionId", a->id},
                             {"priceCents", a->price_cents},
                             {"status", "PAID"}});
}

asio::awaitable<reply> coupon_list(request_context& ctx) {
  json list = json::array();
  for (const auto& c : ctx.state.analyses.coupons(ctx.user->account_id))
    list.push_back({{"couponNo", c.coupon_no},
                    {"templateName", c.template_name},
                    {"remainingQuantity", c.remaining}});
  co_return envelope_ok(std::move(list));
}

asio::awaitable<reply> coupon_unlock(request_context& ctx) {
  auto a = find_analysis(ctx.state.matchday, ctx.path_params.at("id"));
  if (!a) co_return envelope_error(http::status::not_found, 404, "分析不存在");
  auto body = json_object_body(ctx.req);
  auto coupon = body ? text_member(*body, "couponNo") : std::nullopt;
  if (!coupon) co_return refused(400, "缺少 couponNo");
  if (auto refusal = not_for_sale(ctx, *a)) co_return *refusal;
  auto& store = ctx.state.analyses;
  std::int64_t account = ctx.user->account_id;
  // Calling this grants the welcome coupons first, otherwise use_coupon would find no row for a
  // new account.
  store.coupons(account);  // an account that never looked still has its welcome coupons
  {
    database::transaction tx(ctx.state.db);
    // Fails for an unknown coupon, one owned by another account, or one with no uses left; in that
    // case the unlock is never written.
    if (!store.use_coupon(account, *coupon)) co_return refused(104031, "解锁券不可用");
    store.unlock(account, a->id, "COUPON");
    tx.commit();
  }
  co_return envelope_ok(record_for(ctx, *a));
}

// Every analysis route accepts bodies of at most 16 KiB under the API path prefix.
void add(router& routes, http::verb method, std::string_view path, route_access access,
         route_handler handle) {
  routes.add({.method = method,
              .pattern = api_path(path),
              .access = access,
              .body_limit = 16 * 1024,
              .handle = std::move(handle)});
}

}  // namespace

void add_analysis_routes(router& routes) {
  using enum http::verb;
  // The fixed path before the {id} pattern, so that it is not read as an analysis id.
  add(routes, get, "/predictions/unlock-coupons", route_access::signed_in, coupon_list);
  add(routes, get, "/predictions", route_access::guest_or_signed_in, list_analyses);
  add(routes, get, "/predictions/{id}", route_access::guest_or_signed_in, one_analysis);
  add(routes, post, "/predictions/{id}/unlock", route_access::signed_in, free_unlock);
  add(routes, post, "/predictions/{id}/unlock-with-coupon", route_access::signed_in, coupon_unlock);
  add(routes, post, "/orders", route_access::signed_in, gold_order);
}

}  // namespace gscope::standin
