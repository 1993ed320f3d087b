#include <charconv>
#include <chrono>
#include <map>
#include <memory>

#include "ledger/ledger_records.hpp"
#include "ledger/signal_book.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"

// The analyst's ledger: a summary over a window of days and the paged signals. Certified
// experts have a season of signals drawn from the simulated world; everyone else has none yet.
// With --test-routes one control holds back the reply of a chosen page for a while, so that
// the page's handling of replies that arrive out of order can be seen.

namespace gscope::standin {

namespace {

constexpr int max_window_days = 365;
constexpr int max_page_size = 100;
constexpr unsigned max_hold_ms = 30'000;

// What the ledger routes keep between requests; the server runs on one thread.
struct ledger_desk {
  std::map<std::int64_t, std::vector<signal_record>> seasons;  // by account id
  std::map<int, unsigned> held_pages;  // page → delay of its next reply (ms)

  const std::vector<signal_record>& signals_of(shared_state& state, std::int64_t account_id) {
    auto found = seasons.find(account_id);
    if (found != seasons.end()) return found->second;
    std::vector<signal_record> signals;
    auto who = state.accounts.find(account_id);
    if (who && who->client_role == role_certified_expert)
      signals = season_of_signals(state.matchday, account_id);
    return seasons.emplace(account_id, std::move(signals)).first->second;
  }
};

// A whole number in [low, high], the fallback when absent, nothing when malformed.
std::optional<int> int_param(const request_context& ctx, std::string_view name, int fallback,
                             int low, int high) {
  auto text = ctx.target.param(name);
  if (!text || text->empty()) return fallback;
  int value = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), value);
  if (ec != std::errc() || end != text->data() + text->size() || value < low || value > high)
    return std::nullopt;
  return value;
}

reply bad_param(std::string_view message) {
  return envelope_error(http::status::bad_request, 400, message);
}

std::optional<std::string> text_param(const request_context& ctx, std::string_view name) {
  auto text = ctx.target.param(name);
  if (!text || text->empty()) return std::nullopt;
  return text;
}

void add_signed_in_get(router& routes, std::string_view path, route_handler handle) {
  routes.add({.method = http::verb::get,
              .pattern = api_path(path),
              .access = route_access::signed_in,
              .body_limit = 64 * 1024,
              .handle = std::move(handle)});
}

}  // namespace

void add_ledger_routes(router& routes, const standin_options& options) {
  auto desk = std::make_shared<ledger_desk>();

  add_signed_in_get(
      routes, "/ledger/summary", [desk](request_context& ctx) -> asio::awaitable<reply> {
        auto days = int_param(ctx, "window", 7, 1, max_window_days);
        if (!days) co_return bad_param("window 须为 1–365 的整数");
        const auto& signals = desk->signals_of(ctx.state, ctx.user->account_id);
        co_return envelope_ok(
            ledger_summary(ctx.state.matchday, signals, ctx.state.matchday_time.now(), *days));
      });

  add_signed_in_get(
      routes, "/ledger/signals", [desk](request_context& ctx) -> asio::awaitable<reply> {
        auto page = int_param(ctx, "page", 1, 1, 1'000'000);
        auto size = int_param(ctx, "pageSize", 20, 1, max_page_size);
        if (!page) co_return bad_param("page 须为正整数");
        if (!size) co_return bad_param("pageSize 须为 1–100 的整数");
        signal_filter filter{text_param(ctx, "matchId"), text_param(ctx, "league"), *page, *size};
        json data = ledger_signals_page(ctx.state.matchday,
                                        desk->signals_of(ctx.state, ctx.user->account_id), filter);
        if (auto held = desk->held_pages.find(*page); held != desk->held_pages.end()) {
          unsigned delay = held->second;
          desk->held_pages.erase(held);
          asio::steady_timer timer(co_await asio::this_coro::executor);
          timer.expires_after(std::chrono::milliseconds(delay));
          co_await timer.async_wait(asio::use_awaitable);
        }
        co_return envelope_ok(std::move(data));
      });

  if (!options.test_routes) return;
  // {page, delayMs}: the next reply for that page of signals waits delayMs first.
  routes.add({.method = http::verb::post,
              .pattern = api_path("/__test/ledger/hold-page"),
              .throttled = false,
              .handle = [desk](request_context& ctx) -> asio::awaitable<reply> {
                auto body = json_object_body(ctx.req);
                auto page = body ? body->find("page") : json::iterator{};
                auto delay = body ? body->find("delayMs") : json::iterator{};
                if (!body || page == body->end() || !page->is_number_unsigned() ||
                    page->get<unsigned>() == 0)
                  co_return bad_param("page 须为正整数");
                if (delay == body->end() || !delay->is_number_unsigned() ||
                    delay->get<unsigned>() > max_hold_ms)
                  co_return bad_param("delayMs 须为 0–30000");
                desk->held_pages[page->get<int>()] = delay->get<unsigned>();
                co_return envelope_ok(
                    json{{"page", page->get<int>()}, {"delayMs", delay->get<unsigned>()}});
              }});
}

}  // namespace gscope::standin
