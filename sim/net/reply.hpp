#pragma once
#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "net/asio_compat.hpp"

namespace gscope::standin {

using json = nlohmann::ordered_json;
// A response as handlers build it. verbatim_fields are written byte for byte after the
// ordinary ones: Beast trims the white space around a field value, and the proxy tests need
// replies whose Retry-After keeps it.
struct reply : http::response<http::string_body> {
  using http::response<http::string_body>::message;
  std::vector<std::pair<std::string, std::string>> verbatim_fields;
  // Set by the test controls that script a broken server: the connection is cut without
  // any answer.
  bool cut_unanswered = false;
  // Set by routes that send their answer themselves, piece by piece (the update server's slow
  // or length-less downloads): it runs on the connection in place of the ordinary write, and
  // the connection ends after it.
  std::function<asio::awaitable<void>(beast::tcp_stream&)> write_self;
};

// The platform envelope {code, message, data} that every API reply carries.
reply envelope_ok(json data);
reply envelope_error(http::status status, int code, std::string_view message, json data = nullptr);

// A JSON body without the envelope (test routes).
reply json_reply(http::status status, const json& body);
reply bytes_reply(http::status status, std::string_view content_type, std::string body);

}  // namespace gscope::standin
