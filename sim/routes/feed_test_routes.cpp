#include <charconv>

#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "routes/test_route_guard.hpp"

// Routes with which the end-to-end tests fail the live feed and watch what clients ask for:
// the feeds fall silent (connections stay open and carry nothing), drop (every connection is
// cut and new ones are turned away) or open again; and the request log answers how many
// requests reached the server since a mark, so that a test can show that a client sent
// nothing at all. Present only with --test-routes.

namespace gscope::standin {

namespace {

route_handler set_feed_mode(feed_mode mode) {
  return [mode](request_context& ctx) -> asio::awaitable<reply> {
    std::size_t cut = ctx.state.feed.set_mode(mode);
    co_return envelope_ok(json{{"feed", feed_mode_name(mode)}, {"cut", cut}});
  };
}

asio::awaitable<reply> mark_requests(request_context& ctx) {
  co_return envelope_ok(json{{"mark", ctx.state.requests.mark()}});
}

// GET ?since={mark}&prefix={path prefix as the server sees it, e.g. /api/predictx/matches or
// /ws/feed; empty or absent: every request}.
asio::awaitable<reply> requests_since(request_context& ctx) {
  std::uint64_t since = 0;
  if (auto text = ctx.target.param("since")) {
    auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), since);
    if (ec != std::errc() || end != text->data() + text->size())
      co_return test_bad_request("since 须为非负整数");
  }
  auto prefix = ctx.target.param("prefix").value_or("");
  auto found = ctx.state.requests.since(since, prefix);
  co_return envelope_ok(json{{"count", found.count},
                             {"requests", found.listed},
                             {"complete", found.complete},
                             {"mark", ctx.state.requests.mark()}});
}

}  // namespace

void add_feed_test_routes(router& routes) {
  add_test_route(routes, http::verb::post, "/__test/feed/silence",
                 set_feed_mode(feed_mode::silent));
  add_test_route(routes, http::verb::post, "/__test/feed/drop", set_feed_mode(feed_mode::dropped));
  add_test_route(routes, http::verb::post, "/__test/feed/restore", set_feed_mode(feed_mode::open));
  add_test_route(routes, http::verb::post, "/__test/requests/mark", mark_requests);
  add_test_route(routes, http::verb::get, "/__test/requests", requests_since);
}

}  // namespace gscope::standin
