#include <algorithm>
#include <chrono>
#include <iterator>

#include "agent/stream_routes.hpp"
#include "net/json_body.hpp"
#include "routes/routes.hpp"
#include "routes/test_route_guard.hpp"

// Test controls of the agent's stream egress: what it has started and recorded (with the
// recording files, so that a test can probe them), a fresh start, a scripted failure of the
// next start or relay, an egress's state set by hand, and the media server behind the WHIP
// address. Present only with --test-routes.

namespace gscope::standin {
namespace {

json listing(const stream_desk& desk) {
  json egresses = json::array();
  for (const auto& e : desk.egresses)
    egresses.push_back({{"id", e.id},
                        {"streamKey", e.stream_key},
                        {"target", e.target},
                        {"state", e.state},
                        {"message", e.message}});
  json recordings = json::array();
  for (const auto& r : desk.recordings)
    recordings.push_back({{"id", r->id},
                          {"target", r->target},
                          {"path", r->path},
                          {"bytes", r->bytes},
                          {"chunks", r->chunks},
                          {"state", r->state},
                          {"message", r->message}});
  return json{{"dir", desk.dir},
              {"egresses", std::move(egresses)},
              {"recordings", std::move(recordings)},
              {"whipOffers", desk.whip_offers},
              {"media", desk.media ? "http://127.0.0.1:" + std::to_string(desk.media->port) +
                                         desk.media->path
                                   : ""}};
}

// POST {route: "start" | "relay", status?: 200–599 (start only), message?: text}.
route_handler script_failure(std::shared_ptr<stream_desk> desk) {
  return [desk](request_context& ctx) -> asio::awaitable<reply> {
    auto body = json_object_body(ctx.req);
    if (!body) co_return test_bad_request("请求体须为 JSON 对象");
    auto route = text_member(*body, "route");
    auto status = whole_member(*body, "status", 502, 200, 599);
    bool has_message = body->contains("message");
    auto message = text_member(*body, "message");
    if (!route || (*route != "start" && *route != "relay"))
      co_return test_bad_request("route 须为 start 或 relay");
    if (!status) co_return test_bad_request("status 须为 200 到 599 的整数");
    if (has_message && !message) co_return test_bad_request("message 须为文本");
    scripted_failure failure{static_cast<unsigned>(*status), message.value_or("")};
    (*route == "start" ? desk->fail_start : desk->fail_relay) = failure;
    co_return envelope_ok(
        json{{"route", *route}, {"status", failure.status}, {"message", failure.message}});
  };
}

// POST {id, state, message?}: the egress now reads so, as if its media server had reported it
// (the stand-in has none), so that the studio's status line can be seen in every state.
route_handler set_egress(std::shared_ptr<stream_desk> desk) {
  return [desk](request_context& ctx) -> asio::awaitable<reply> {
    static constexpr std::string_view states[] = {"waiting", "running", "exited",
                                                  "timeout", "stopped", "replaced"};
    auto body = json_object_body(ctx.req);
    auto id = body ? text_member(*body, "id") : std::nullopt;
    auto state = body ? text_member(*body, "state") : std::nullopt;
    auto message = body ? text_member(*body, "message") : std::nullopt;
    stream_egress* egress = id ? desk->find(*id) : nullptr;
    if (!egress) co_return test_bad_request("id 须为已有的推流任务");
    if (!state || std::find(std::begin(states), std::end(states), *state) == std::end(states))
      co_return test_bad_request(
          "state 须为 waiting、running、exited、timeout、stopped 或 replaced");
    if (body->contains("message") && !message) co_return test_bad_request("message 须为文本");
    egress->state = *state;
    egress->started = std::chrono::steady_clock::now();  // a set state does not time out at once
    if (message) egress->message = *message;
    co_return envelope_ok(
        json{{"id", egress->id}, {"state", egress->state}, {"message", egress->message}});
  };
}

// POST {whipUrl}: the media server that answers standard WHIP offers from now on, a loopback
// http address; "" goes back to answering them 501.
route_handler set_media(std::shared_ptr<stream_desk> desk) {
  return [desk](request_context& ctx) -> asio::awaitable<reply> {
    auto body = json_object_body(ctx.req);
    auto url = body ? text_member(*body, "whipUrl") : std::nullopt;
    if (!url) co_return test_bad_request("whipUrl 须为文本");
    if (url->empty()) {
      desk->media.reset();
    } else if (auto media = loopback_media_server(*url)) {
      desk->media = std::move(media);
    } else {
      co_return test_bad_request("whipUrl 须为 http://127.0.0.1:{端口}/{路径}");
    }
    desk->whip_sessions.clear();
    co_return envelope_ok(json{{"whipUrl", *url}});
  };
}

}  // namespace

void add_stream_test_routes(router& routes, std::shared_ptr<stream_desk> desk) {
  add_test_route(routes, http::verb::get, "/__test/stream",
                 [desk](request_context&) -> asio::awaitable<reply> {
                   co_return envelope_ok(listing(*desk));
                 });
  add_test_route(routes, http::verb::post, "/__test/stream/reset",
                 [desk](request_context&) -> asio::awaitable<reply> {
                   desk->egresses.clear();
                   desk->recordings.clear();
                   desk->whip_offers = 0;
                   desk->media.reset();
                   desk->whip_sessions.clear();
                   desk->fail_start.reset();
                   desk->fail_relay.reset();
                   co_return envelope_ok(listing(*desk));
                 });
  add_test_route(routes, http::verb::post, "/__test/stream/fail", script_failure(desk));
  add_test_route(routes, http::verb::post, "/__test/stream/egress", set_egress(desk));
  add_test_route(routes, http::verb::post, "/__test/stream/media", set_media(desk));
}

}  // namespace gscope::standin
