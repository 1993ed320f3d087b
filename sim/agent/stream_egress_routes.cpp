/*
 * Serves the studio's stream egress routes from a shared stream_desk, and every reply carries page
 * CORS headers. /stream/start checks the token and the optional push target, replaces the
 * account's live egress, and hands out a waiting egress with its key, WHIP URL and TURN
 * credentials. /stream/status, /stream/stop and /stream/player read or end an egress, refreshing
 * it first so that an expired wait shows as timeout. /stream/whip answers JSON offers with 501,
 * and answers SDP offers with 501 or passes them to a named media server. A session created that
 * way is ended by a DELETE on its Location.
 */
#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "agent/stream_routes.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"

// The agent's egress routes as the studio drives them. The page calls them straight from its
// own origin, so they carry CORS headers for the page's origins. The stand-in has no WebRTC
// media server: /stream/start hands out an egress that waits for media and times out, and
// /stream/whip answers every offer with an error text that says so, rather than an answer
// that could never carry a picture, unless a test has named a media server on this machine,
// which then answers the standard offers behind the agent's own address.

namespace gscope::standin {
namespace {

constexpr std::string_view no_media_server =
    "本地替身 agent 没有 WebRTC 媒体服务，无法应答 WHIP 握手；请改用本机直推或兼容模式（WS 中继）";

reply signed_out() {
  return envelope_error(http::status::unauthorized, 401, "登录已失效，请重新登录");
}

// A missing or empty token is refused without asking the token store. Any check result other than
// valid counts as signed out.
std::optional<std::int64_t> account_of(request_context& ctx,
                                       const std::optional<std::string>& token) {
  if (!token || token->empty()) return std::nullopt;
  auto check = ctx.state.tokens.check_access(*token);
  if (check.state != token_state::valid) return std::nullopt;
  return check.account_id;
}

// The hex buffer has room for the terminator that sodium_bin2hex writes, which is then dropped, so
// random_hex(12) gives 24 hex digits.
std::string random_hex(std::size_t bytes) {
  std::string raw(bytes, '\0');
  randombytes_buf(raw.data(), bytes);
  std::string hex(bytes * 2 + 1, '\0');
  sodium_bin2hex(hex.data(), hex.size(), reinterpret_cast<const unsigned char*>(raw.data()), bytes);
  hex.pop_back();
  return hex;
}

// Time-limited TURN credentials in the usual REST form: the user name is the expiry and the
// account, the credential its HMAC under the agent's secret; no lasting secret leaves the agent.
json turn_for(const stream_desk& desk, std::int64_t account) {
  auto expiry = std::chrono::duration_cast<std::chrono::seconds>(
                    (std::chrono::system_clock::now() + std::chrono::hours(1)).time_since_epoch())
                    .count();
  std::string user = std::to_string(expiry) + ":" + std::to_string(account);
  unsigned char mac[crypto_auth_hmacsha256_BYTES];
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, desk.turn_secret.data(), desk.turn_secret.size());
  crypto_auth_hmacsha256_update(&state, reinterpret_cast<const unsigned char*>(user.data()),
                                user.size());
  crypto_auth_hmacsha256_final(&state, mac);
  std::string credential(sodium_base64_ENCODED_LEN(sizeof mac, sodium_base64_VARIANT_ORIGINAL),
                         '\0');
  sodium_bin2base64(credential.data(), credential.size(), mac, sizeof mac,
                    sodium_base64_VARIANT_ORIGINAL);
  credential.resize(credential.find('\0'));
  return json{{"urls", json::array({"turn:127.0.0.1:3478?transport=udp",
                                    "turn:127.0.0.1:3478?transport=tcp"})},
              {"username", user},
              {"credential", credential}};
}

// A 200 failure reports code 1 so the envelope still reads as failed. Any other status is reused
// as the code, so 503 gives code 503. An empty message sends only {code}.
reply scripted(const scripted_failure& f) {
  auto status = static_cast<http::status>(f.status);
  int code = f.status == 200 ? 1 : static_cast<int>(f.status);
  if (f.message.empty()) return json_reply(status, json{{"code", code}});
  return envelope_error(status, code, f.message);
}

asio::awaitable<reply> start(request_context& ctx, stream_desk& desk) {
  // The scripted failure is copied and then cleared before answering, so only the next start
  // fails, and it fails before its body or token is looked at.
  if (desk.fail_start) {
    auto failure = *desk.fail_start;
    desk.fail_start.reset();
    co_return scripted(failure);
  }
  auto body = json_object_body(ctx.req);
  if (!body) co_return envelope_error(http::status::bad_request, 400, "请求体须为 JSON 对象");
  auto account = account_of(ctx, text_member(*body, "token"));
  if (!account) co_return signed_out();
  auto target = text_member(*body, "target");
  // target must be present as text. An empty or blank target means nothing is forwarded, so only a
  // non-empty trimmed target is validated.
  if (!target)
    co_return envelope_error(http::status::bad_request, 400, "target 须为文本（可为空）");
  auto trimmed = trimmed_text_member(*body, "target").value_or("");
  if (!trimmed.empty())
    if (auto problem = push_target_problem(trimmed); !problem.empty())
      co_return envelope_error(http::status::bad_request, 400, "转推地址无效：" + problem);

  // One egress per account: a new start replaces the one still waiting or running.
  for (auto& e : desk.egresses) {
    // Every egress is refreshed first, so an expired wait ends as timeout rather than replaced.
    // Then any waiting or running egress of this account is replaced, which leaves one live egress
    // per account.
    desk.refreshed(e);
    if (e.account_id == *account && (e.state == "waiting" || e.state == "running")) {
      e.state = "replaced";
      e.message = "已被新的推流替换";
    }
  }
  stream_egress egress{desk.fresh_id("eg-"),
                       random_hex(12),
                       trimmed,
                       *account,
                       "waiting",
                       "等待 WHIP 推流…",
                       std::chrono::steady_clock::now()};
  // The reply is built before remember moves the egress into the desk. The stream key travels in
  // the WHIP URL's query, where whip looks it up with find_key.
  json data{{"egressId", egress.id},
            {"streamKey", egress.stream_key},
            {"whipUrl", ctx.state.public_base() + "/stream/whip?stream=" + egress.stream_key},
            {"turn", turn_for(desk, *account)}};
  stream_desk::remember(desk.egresses, std::move(egress));
  co_return envelope_ok(std::move(data));
}

// srsStream is true only for a running egress.
json status_of(const stream_egress& e) {
  return json{{"egress", e.state}, {"srsStream", e.state == "running"}, {"message", e.message}};
}

asio::awaitable<reply> status(request_context& ctx, stream_desk& desk) {
  auto id = ctx.target.param("id");
  // The id comes from the query string, and a missing id and an unknown id both give 404.
  stream_egress* egress = id ? desk.find(*id) : nullptr;
  if (!egress) co_return envelope_error(http::status::not_found, 404, "推流任务不存在");
  co_return envelope_ok(status_of(desk.refreshed(*egress)));
}

asio::awaitable<reply> stop(request_context& ctx, stream_desk& desk) {
  auto body = json_object_body(ctx.req);
  auto id = body ? text_member(*body, "id") : std::nullopt;
  stream_egress* egress = id ? desk.find(*id) : nullptr;
  if (!egress) co_return envelope_error(http::status::not_found, 404, "推流任务不存在");
  desk.refreshed(*egress);
  // Only a live egress becomes stopped. Stopping a timed-out, replaced or already stopped egress
  // changes nothing and returns its current status, so stop can be repeated.
  if (egress->state == "waiting" || egress->state == "running") {
    egress->state = "stopped";
    egress->message = "已停止";
  }
  co_return envelope_ok(status_of(*egress));
}

asio::awaitable<reply> turn(request_context& ctx, stream_desk& desk) {
  // Here the token comes from the query string, whereas start reads it from the body.
  auto account = account_of(ctx, ctx.target.param("token"));
  if (!account) co_return signed_out();
  co_return envelope_ok(json{{"turn", turn_for(desk, *account)}});
}

reply media_unreachable(const std::exception& e) {
  return bytes_reply(http::status::bad_gateway, "text/plain; charset=utf-8",
                     std::string("媒体服务不可达：") + e.what());
}

// The media server's answer goes back as it came, with a Location of the agent's own origin
// (the page may only talk to the agent), which names the session for its DELETE.
asio::awaitable<reply> pass_offer(request_context& ctx, stream_desk& desk, media_server media) {
  media_reply answer;
  try {
    answer = co_await media_request(media, http::verb::post, media.path, ctx.req);
  } catch (const boost::system::system_error& e) {
    co_return media_unreachable(e);
  }
  std::string type =
      answer.content_type.empty() ? "text/plain; charset=utf-8" : answer.content_type;
  if (answer.status != 201)
    co_return bytes_reply(static_cast<http::status>(answer.status), type, std::move(answer.body));
  whip_session session{desk.fresh_id("wh-"),
                       media_resource_path(media, answer.location).value_or("")};
  reply r = bytes_reply(http::status::created, type, std::move(answer.body));
  r.set(http::field::location, "/stream/whip/session/" + session.id);
  stream_desk::remember(desk.whip_sessions, std::move(session));
  co_return r;
}

// DELETE of a session's Location: passed on to the media server, then forgotten.
asio::awaitable<reply> end_whip_session(request_context& ctx, stream_desk& desk) {
  // The session is erased before the media request, so a second DELETE finds nothing and gets 404
  // even if the first could not reach the media server. With no media server named, the answer is
  // also 404.
  const std::string& id = ctx.path_params.at("id");
  auto found = std::find_if(desk.whip_sessions.begin(), desk.whip_sessions.end(),
                            [&](const whip_session& s) { return s.id == id; });
  if (found == desk.whip_sessions.end() || !desk.media)
    co_return bytes_reply(http::status::not_found, "text/plain; charset=utf-8", "WHIP 会话不存在");
  std::string resource = found->resource;
  desk.whip_sessions.erase(found);
  // A session for which the media server gave no resource is ended locally with 204.
  if (resource.empty()) co_return bytes_reply(http::status::no_content, "text/plain", "");
  media_server media = *desk.media;
  try {
    auto ended = co_await media_request(media, http::verb::delete_, resource, ctx.req);
    co_return bytes_reply(static_cast<http::status>(ended.status),
                          ended.content_type.empty() ? "text/plain" : ended.content_type,
                          std::move(ended.body));
  } catch (const boost::system::system_error& e) {
    co_return media_unreachable(e);
  }
}

// Both forms arrive here: the proxy's JSON {bearer, sdp} for a provider's webrtc:// address,
// and a standard WHIP offer (application/sdp) at the whipUrl that /stream/start handed out.
asio::awaitable<reply> whip(request_context& ctx, stream_desk& desk) {
  auto type = ctx.req[http::field::content_type];
  // A prefix match lets the content type carry parameters, such as a charset.
  if (std::string_view(type.data(), type.size()).starts_with("application/sdp")) {
    auto key = ctx.target.param("stream");
    // The key must belong to a known egress, whatever that egress's state.
    if (!key || !desk.find_key(*key))
      co_return bytes_reply(http::status::not_found, "text/plain; charset=utf-8", "推流任务不存在");
    if (!ctx.req.body().starts_with("v=0"))
      co_return bytes_reply(http::status::bad_request, "text/plain; charset=utf-8",
                            "请求体须为 SDP offer");
    // Offers are counted only after they pass the checks, and both forms are counted.
    ++desk.whip_offers;
    if (!desk.media)
      co_return bytes_reply(http::status::not_implemented, "text/plain; charset=utf-8",
                            std::string(no_media_server));
    co_return co_await pass_offer(ctx, desk, *desk.media);
  }
  auto body = json_object_body(ctx.req);
  if (!body) co_return envelope_error(http::status::bad_request, 400, "请求体须为 JSON 对象");
  auto bearer = trimmed_text_member(*body, "bearer");
  if (!bearer || !bearer->starts_with("webrtc://"))
    co_return envelope_error(http::status::bad_request, 400, "bearer 须为 webrtc:// 推流地址");
  auto sdp = text_member(*body, "sdp");
  if (!sdp || !sdp->starts_with("v=0"))
    co_return envelope_error(http::status::bad_request, 400, "sdp 须为 SDP offer");
  ++desk.whip_offers;
  // The JSON form is never forwarded, even when a media server is named.
  co_return envelope_error(http::status::not_implemented, 501, no_media_server);
}

// Escapes the five HTML-special characters so that stream keys, messages and the requested key can
// sit in the player page's element text.
std::string html_escaped(std::string_view text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// Any state not listed here, including stopped, shows the stopped text.
std::string_view state_text(std::string_view state) {
  if (state == "running") return "转推中";
  if (state == "waiting") return "等待推流";
  if (state == "timeout") return "等流超时";
  if (state == "replaced") return "已被新的推流替换";
  if (state == "exited") return "转推已退出";
  return "已停止";
}

// A small page that shows the stream's state and reloads itself every 3 s while it waits.
asio::awaitable<reply> player(request_context& ctx, stream_desk& desk) {
  auto key = ctx.target.param("stream");
  stream_egress* egress = key ? desk.find_key(*key) : nullptr;
  std::string title = "GOALSCOPE足球助手 · 推流预览";
  std::string body;
  // live turns on the 3-second refresh, so the page stops reloading once the egress leaves waiting
  // or running.
  bool live = false;
  if (egress) {
    const auto& e = desk.refreshed(*egress);
    live = e.state == "waiting" || e.state == "running";
    body = "<p>推流 <code>" + html_escaped(e.stream_key) + "</code>：" +
           std::string(state_text(e.state)) + "</p><p>" + html_escaped(e.message) +
           "</p><p>本地替身没有媒体服务，这里只显示推流状态，不播放画面。</p>";
  } else {
    body = "<p>没有这路推流" + (key ? "：<code>" + html_escaped(*key) + "</code>" : std::string()) +
           "</p>";
  }
  std::string page =
      "<!doctype html><html lang=\"zh-CN\"><head><meta charset=\"utf-8\">" +
      std::string(live ? "<meta http-equiv=\"refresh\" content=\"3\">" : "") + "<title>" + title +
      "</title><style>body{font:16px sans-serif;margin:2em;background:#111;color:#eee}"
      "code{color:#8cf}</style></head><body><h1>" +
      title + "</h1>" + body + "</body></html>";
  // An unknown key still gets the page, with status 404. The policy allows only the inline style,
  // and no-store makes each reload fetch the current state.
  reply r = bytes_reply(egress ? http::status::ok : http::status::not_found,
                        "text/html; charset=utf-8", std::move(page));
  r.set("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'");
  r.set(http::field::cache_control, "no-store");
  co_return r;
}

asio::awaitable<reply> preflight(request_context& ctx) {
  co_return with_page_cors(ctx.req, bytes_reply(http::status::no_content, "text/plain", ""));
}

using desk_handler = asio::awaitable<reply> (*)(request_context&, stream_desk&);

// Adapts a desk handler to a route handler. The captured shared_ptr keeps the desk alive as long
// as the routes, and CORS headers are added to every reply the handler returns, error replies
// included.
route_handler with_cors(std::shared_ptr<stream_desk> desk, desk_handler handle) {
  return [desk, handle](request_context& ctx) -> asio::awaitable<reply> {
    co_return with_page_cors(ctx.req, co_await handle(ctx, *desk));
  };
}

}  // namespace

void add_stream_egress_routes(router& routes, std::shared_ptr<stream_desk> desk) {
  struct entry {
    http::verb method;
    const char* path;
    desk_handler handle;
  };
  for (const auto& [method, path, handle] :
       {entry{http::verb::post, "/stream/start", start},
        entry{http::verb::get, "/stream/status", status},
        entry{http::verb::post, "/stream/stop", stop}, entry{http::verb::get, "/stream/turn", turn},
        entry{http::verb::post, "/stream/whip", whip},
        entry{http::verb::delete_, "/stream/whip/session/{id}", end_whip_session},
        entry{http::verb::get, "/stream/player", player}}) {
    // Every stream route accepts bodies up to 64 KiB.
    routes.add({.method = method,
                .pattern = path,
                .throttled = false,
                .body_limit = 64 * 1024,
                .handle = with_cors(desk, handle)});
    // Only the POST and DELETE routes get an OPTIONS preflight route; the GET routes get none.
    if (method != http::verb::get)
      routes.add({.method = http::verb::options,
                  .pattern = path,
                  .throttled = false,
                  .handle = preflight});
  }
}

}  // namespace gscope::standin
