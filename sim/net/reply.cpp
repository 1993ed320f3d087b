/*
 * Builds replies. The envelope helpers wrap data in the {code, message, data} object, json_reply
 * serialises compact JSON, and bytes_reply sets the status, content type and body. Version and
 * framing are set later by the session's finish step.
 */
#include "net/reply.hpp"

namespace gscope::standin {

reply envelope_ok(json data) {
  // Code 0 together with HTTP 200 marks success.
  return json_reply(http::status::ok,
                    json{{"code", 0}, {"message", "成功"}, {"data", std::move(data)}});
}

reply envelope_error(http::status status, int code, std::string_view message, json data) {
  return json_reply(status, json{{"code", code}, {"message", message}, {"data", std::move(data)}});
}

reply json_reply(http::status status, const json& body) {
  // Request text echoed back may hold invalid UTF-8; replace it rather than fail the reply.
  return bytes_reply(status, "application/json; charset=utf-8",
                     body.dump(-1, ' ', false, json::error_handler_t::replace));
}

reply bytes_reply(http::status status, std::string_view content_type, std::string body) {
  // Version 11 means HTTP/1.1; the session later replaces it with the request's version.
  reply r{status, 11};
  r.set(http::field::content_type, beast::string_view(content_type.data(), content_type.size()));
  r.body() = std::move(body);
  return r;
}

}  // namespace gscope::standin
