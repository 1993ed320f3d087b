#include "support/standin_client.hpp"

#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <gtest/gtest.h>
#include <boost/algorithm/string/predicate.hpp>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace gscope::test {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;

// Matches names case-insensitively and returns the first match. An absent header and an empty
// value both give "".
std::string http_reply::field(const std::string& name) const {
  for (const auto& [n, v] : fields)
    if (boost::algorithm::iequals(n, name)) return v;
  return {};
}

http_reply call_api(const standin_process& s, const std::string& method, const std::string& path,
                    const std::string& body, const header_list& headers) {
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), s.port()});
  http::request<http::string_body> req{http::string_to_verb(method), "/api/predictx" + path, 11};
  req.set(http::field::host, "127.0.0.1");
  // insert keeps repeated names rather than replacing them.
  for (const auto& [name, value] : headers) req.insert(name, value);
  req.body() = body;
  // Sets the length headers from the body that was just assigned.
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // 8 << 20 is 8 MiB; a longer body makes http::read throw.
  parser.body_limit(8 << 20);
  http::read(socket, buffer, parser);
  auto res = parser.release();
  http_reply reply{res.result_int(), {}, res.body()};
  for (const auto& f : res) reply.fields.emplace_back(f.name_string(), f.value());
  return reply;
}

http_reply post_json(const standin_process& s, const std::string& path, const nlohmann::json& body,
                     const std::string& token) {
  header_list headers{{"Content-Type", "application/json"}};
  // An empty token sends the request without an Authorization header.
  if (!token.empty()) headers.emplace_back("Authorization", "Bearer " + token);
  return call_api(s, "POST", path, body.dump(), headers);
}

http_reply get_signed_in(const standin_process& s, const std::string& path, const std::string& token) {
  return call_api(s, "GET", path, "", bearer(token));
}

nlohmann::json sign_in(const standin_process& s, const std::string& account, const std::string& password) {
  auto r = post_json(s, "/auth/login", {{"account", account}, {"password", password}});
  // EXPECT_EQ records a non-fatal failure, so a rejected sign-in still goes on to read the reply
  // body.
  EXPECT_EQ(r.status, 200u) << r.body;
  return r.json()["data"];
}

}  // namespace gscope::test
