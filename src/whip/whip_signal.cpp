/*
 * Sends a WHIP offer to its endpoint in one of two forms, chosen by whether the URL ends with the
 * proxy path. The proxy form posts a JSON envelope, and the standard form posts the raw SDP as
 * application/sdp with an optional bearer header. Both go through HttpClient::send with
 * signal_time_limit, turn transport failures into CommandError via reached, and turn refusals into
 * CommandError carrying the HTTP status and a short detail. The standard form also resolves the
 * reply's Location against the request URL with libcurl's URL API, so end_session can later send
 * DELETE to that absolute resource with the same bearer.
 */
#include "whip_signal.hpp"

#include "command.hpp"
#include "curl_handles.hpp"
#include "utf8.hpp"

namespace gscope::whip {
namespace {

constexpr std::string_view proxy_path = "/stream/whip";
constexpr std::size_t body_excerpt = 200;  // characters of a refusal shown to the user

std::vector<HttpHeader> bearer_header(const std::optional<std::string>& bearer) {
  // An absent or empty bearer adds no header at all rather than a bare "Bearer " value; the proxy
  // form instead sends an empty string inside its JSON.
  if (!bearer || bearer->empty()) return {};
  return {{"Authorization", "Bearer " + *bearer}};
}

// The first `count` characters (not bytes) of a UTF-8 text.
std::string first_characters(const std::string& text, std::size_t count) {
  // Each pass steps over one lead byte and then every continuation byte (10xxxxxx), so a
  // multi-byte character is never cut. For example, "aé" (three bytes) with count 1 stops at 1,
  // and with count 2 takes all three bytes.
  std::size_t at = 0;
  for (std::size_t seen = 0; at < text.size() && seen < count; ++seen) {
    ++at;
    while (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) ++at;
  }
  // A count of 0 or an empty text gives an empty string, and a text shorter than count comes back
  // whole.
  return text.substr(0, at);
}

// Returns the response only when the request reached the server; the CommandError text depends on
// whether the URL was unusable or the connection failed. The returned reference points into
// result, so the caller must keep result alive while using it.
const HttpResponse& reached(const HttpResult& result, const std::string& prefix) {
  if (const auto* failure = std::get_if<HttpFailure>(&result)) {
    throw CommandError(prefix + "：" +
                       (failure->kind == HttpFailureKind::UnusableUrl ? "地址不正确" : "无法连接（请检查网络与地址）"));
  }
  return std::get<HttpResponse>(result);
}

WhipAnswer through_proxy(HttpClient& client, const std::string& url, const std::string& offer,
                         const std::optional<std::string>& bearer) {
  // An absent bearer is sent as an empty string, so the proxy always receives both keys.
  json body{{"bearer", bearer.value_or("")}, {"sdp", offer}};
  HttpRequest request{"POST", url, {{"Content-Type", "application/json"}}, body.dump()};
  const HttpResult result = client.send(request, signal_time_limit);
  const HttpResponse& reply = reached(result, "WHIP 代理握手失败");
  // Parsing without exceptions yields a discarded value on bad JSON, which is_object rejects
  // below. A non-JSON reply therefore becomes a refusal instead of a parse exception.
  json envelope = json::parse(reply.body, nullptr, false);
  std::string message;
  // The proxy's message is kept only when it is a string; it becomes the detail of any refusal.
  if (envelope.is_object() && envelope.contains("message") && envelope["message"].is_string())
    message = envelope["message"].get<std::string>();
  auto refused = [&](const std::string& detail) {
    return CommandError("WHIP 代理握手失败 HTTP " + std::to_string(reply.status) +
                        (detail.empty() ? "" : "：" + detail));
  };
  const bool ok = reply.status >= 200 && reply.status < 300;
  // The handshake is accepted only with a 2xx status and an object whose code equals 0, and a
  // missing code compares as -1. For example, HTTP 200 with {"code":1,"message":"x"} throws with
  // status 200 and detail x.
  if (!ok || !envelope.is_object() || envelope.value("code", json(-1)) != json(0)) throw refused(message);
  const json* data = envelope.contains("data") ? &envelope["data"] : nullptr;
  // A success without an answer would only fail later, less clearly, at the remote description.
  if (!data || !data->is_object() || !data->contains("sdp") || !(*data)["sdp"].is_string() ||
      (*data)["sdp"].get<std::string>().empty())
    throw refused(message.empty() ? "应答缺少 SDP" : message);
  // No resource is returned, so there is never a session to delete after a proxied handshake.
  return {(*data)["sdp"].get<std::string>(), std::nullopt};
}

WhipAnswer standard(HttpClient& client, const std::string& url, const std::string& offer,
                    const std::optional<std::string>& bearer) {
  HttpRequest request{"POST", url, {{"Content-Type", "application/sdp"}}, offer};
  // The header is appended only when bearer_header produced one.
  for (HttpHeader& header : bearer_header(bearer)) request.headers.push_back(std::move(header));
  const HttpResult result = client.send(request, signal_time_limit);
  const HttpResponse& reply = reached(result, "WHIP 握手失败");
  if (reply.status < 200 || reply.status >= 300) {
    // The body is first made valid UTF-8 and then cut to body_excerpt characters, so even a binary
    // refusal yields readable text.
    std::string excerpt = first_characters(to_utf8_lossy(reply.body), body_excerpt);
    throw CommandError("WHIP 握手失败 HTTP " + std::to_string(reply.status) + (excerpt.empty() ? "" : "：" + excerpt));
  }
  std::optional<std::string> resource;
  // Location may be relative. A Location that cannot be resolved leaves resource empty, and
  // end_session then has nothing to call.
  if (auto location = reply.header("Location")) resource = resolve_location(url, std::string(*location));
  return {reply.body, resource};
}

}  // namespace

bool is_whip_proxy(const std::string& whip_url) {
  // Only the very end of the string is matched, so a URL with a query or a trailing slash after
  // the proxy path counts as a standard endpoint.
  return whip_url.size() >= proxy_path.size() && whip_url.ends_with(proxy_path);
}

WhipAnswer exchange_offer(HttpClient& client, const std::string& whip_url, const std::string& offer,
                          const std::optional<std::string>& bearer) {
  return is_whip_proxy(whip_url) ? through_proxy(client, whip_url, offer, bearer)
                                 : standard(client, whip_url, offer, bearer);
}

void end_session(HttpClient& client, const std::string& resource, const std::optional<std::string>& bearer) {
  // The result of send is not examined, so a failed DELETE goes unreported.
  client.send({"DELETE", resource, bearer_header(bearer), std::nullopt}, delete_time_limit);
}

std::optional<std::string> resolve_location(const std::string& base, const std::string& location) {
  if (location.empty()) return std::nullopt;
  CurlUrl url(curl_url());
  // The base is set first so that libcurl resolves the location set next on the same handle
  // against it; an absolute location replaces it outright. For example, a base ending in /whip
  // with location /res/1 keeps the base's scheme and host and takes the path /res/1.
  if (!url || curl_url_set(url.get(), CURLUPART_URL, base.c_str(), 0) != CURLUE_OK) return std::nullopt;
  if (curl_url_set(url.get(), CURLUPART_URL, location.c_str(), 0) != CURLUE_OK) return std::nullopt;
  char* text = nullptr;
  if (curl_url_get(url.get(), CURLUPART_URL, &text, 0) != CURLUE_OK) return std::nullopt;
  // The text libcurl allocated is held by CurlText while it is copied into the returned string.
  CurlText owned(text);
  return std::string(owned.get());
}

}  // namespace gscope::whip
