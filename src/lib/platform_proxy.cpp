/*
 * Carries the page's platform calls through the shared HTTP client. api_request sends a JSON
 * request to a path under the API base, and upload_avatar posts a one-file form. A transport
 * failure becomes a CommandError with a prefix. Any HTTP status, error or not, comes back as a
 * status, body and retryAfter record.
 */
#include "platform_proxy.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <variant>

#include "base64.hpp"
#include "endpoints.hpp"
#include "http_client.hpp"
#include "media_type.hpp"
#include "multipart_form.hpp"
#include "retry_after.hpp"
#include "utf8.hpp"

namespace gscope {
namespace {

// The API base as the page's paths expect it: every trailing "/" removed.
std::string api_root() {
  std::string base = api_base();
  base.erase(base.find_last_not_of('/') + 1);
  return base;
}

std::string ascii_upper(std::string text) {
  std::transform(text.begin(), text.end(), text.begin(),
                 [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; });
  return text;
}

std::optional<std::string> optional_text(const json& args, const char* key) {
  auto found = args.find(key);
  // A missing key and a json null both count as absent.
  if (found == args.end() || found->is_null()) return std::nullopt;
  return found->get<std::string>();
}

// Keys are inserted in the reply's documented order (status, body, retryAfter); an
// insertion-ordered json type keeps it.
json reply_record(const HttpResponse& response, const json& retry_after) {
  json reply = json::object();
  reply["status"] = response.status;
  // The body bytes go through to_utf8_lossy before being stored as a json string.
  reply["body"] = to_utf8_lossy(response.body);
  reply["retryAfter"] = retry_after;
  return reply;
}

json retry_after_of(const HttpResponse& response) {
  auto value = response.header("Retry-After");
  if (!value) return nullptr;
  auto seconds = parse_retry_after(*value);
  return seconds ? json(*seconds) : json(nullptr);
}

// Send failures carry `send_prefix`; a body that breaks off is always "read body: ".
const HttpResponse& response_or_throw(const HttpResult& result, std::string_view send_prefix) {
  if (const auto* failure = std::get_if<HttpFailure>(&result)) {
    // E.g. an unusable URL in api_request reads "request: builder error", and a failed connect
    // reads "request: error sending request for url (…)". The returned reference points into
    // `result`, which must outlive it.
    std::string prefix = failure->kind == HttpFailureKind::ReadingBody ? "read body: " : std::string(send_prefix);
    throw CommandError(prefix + failure->description);
  }
  return std::get<HttpResponse>(result);
}

}  // namespace

json api_request(const json& args) {
  // The path is appended as given, so its leading "/" is the caller's to supply.
  std::string url = api_root() + args.at("path").get<std::string>();
  std::string method = ascii_upper(args.at("method").get<std::string>());
  constexpr std::array<std::string_view, 4> supported{"GET", "POST", "PUT", "DELETE"};
  if (std::find(supported.begin(), supported.end(), method) == supported.end()) {
    throw CommandError("unsupported method: " + method);
  }

  HttpRequest request{method, std::move(url), {{"Accept", "application/json"}}, optional_text(args, "body")};
  // An empty token adds no Authorization header, the same as no token.
  if (auto token = optional_text(args, "token"); token && !token->empty()) {
    request.headers.push_back({"Authorization", "Bearer " + *token});
  }
  // Content-Type is added only with a body. A POST without one still goes out, with an empty body.
  if (request.body) request.headers.push_back({"Content-Type", "application/json"});

  HttpResult result = shared_http_client().send(request);
  const HttpResponse& response = response_or_throw(result, "request: ");
  return reply_record(response, retry_after_of(response));
}

json upload_avatar(const json& args) {
  // Decoding comes first, so bad base64 is reported before a bad mime.
  auto decoded = base64_decode(args.at("bytesBase64").get<std::string>());
  if (const auto* error = std::get_if<Base64Error>(&decoded)) {
    throw CommandError("base64 decode: " + error->description);
  }
  std::string url = api_root() + "/users/me/avatar";
  std::string mime = args.at("mime").get<std::string>();
  auto media_type = parse_media_type(mime);
  if (const auto* error = std::get_if<MediaTypeError>(&media_type)) {
    throw CommandError("mime: " + error->description);
  }

  // The mime is parsed only to reject bad text. The original string, not the parsed form, becomes
  // the part's Content-Type.
  MultipartForm form =
      single_file_form("file", args.at("filename").get<std::string>(), mime, std::get<std::string>(decoded));
  // No Accept of its own: the client's */* goes out.
  HttpRequest request{"POST",
                      std::move(url),
                      {{"Authorization", "Bearer " + args.at("token").get<std::string>()},
                       {"Content-Type", std::move(form.content_type)}},
                      std::move(form.body)};
  HttpResult result = shared_http_client().send(request);
  // Uploads never report a Retry-After value.
  return reply_record(response_or_throw(result, "upload request: "), nullptr);
}

CommandSpec api_request_command() {
  return {"api_request",
          {{"method", ArgType::Text},
           {"path", ArgType::Text},
           {"body", ArgType::OptionalText},
           {"token", ArgType::OptionalText}},
          Execution::Background,
          api_request};
}

CommandSpec upload_avatar_command() {
  return {
      "upload_avatar",
      {{"bytesBase64", ArgType::Text}, {"filename", ArgType::Text}, {"mime", ArgType::Text}, {"token", ArgType::Text}},
      Execution::Background,
      upload_avatar};
}

}  // namespace gscope
