// The stand-in platform over loopback: accounts, tokens, throttling, avatars and the echo
// route the proxy tests rely on.

#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <gtest/gtest.h>
#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "support/standin_process.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
using json = nlohmann::json;
using gscope::test::standin_process;
using headers = std::vector<std::pair<std::string, std::string>>;

// Collects one reply: status, header fields and body; the fields are copied out so that tests can
// index them by field after the parser is gone.
struct reply {
  unsigned status = 0;
  http::fields fields;
  std::string body;
  // nlohmann's parse throws on a body that is not JSON, so call this only on replies that carry
  // the platform envelope; the echo's HTML reply is read through `body` instead.
  json envelope() const { return json::parse(body); }
};

// A blocking connect to loopback; the io_context passed in must outlive the returned socket.
asio::ip::tcp::socket connect(asio::io_context& ioc, unsigned short port) {
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), port});
  return socket;
}

// One request on a fresh connection and io_context per call; `path` is relative to the API base,
// which is prepended here, so callers never repeat it.
reply call(const standin_process& s, http::verb method, const std::string& path, const std::string& body = "",
           const headers& extra = {}) {
  asio::io_context ioc;
  auto socket = connect(ioc, s.port());
  http::request<http::string_body> req{method, "/api/predictx" + path, 11};
  req.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : extra) req.insert(name, value);
  req.body() = body;
  // Sets Content-Length from the body after the extra headers are inserted, which is why the echo
  // test sees Content-Length last, as "7" for the seven bytes of {"a":1}.
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response_parser<http::string_body> parser;
  // 8 << 20 bounds the reply body at 8 MiB; the served-back avatar of about 300 KB fits well
  // inside it.
  parser.body_limit(8 << 20);
  http::read(socket, buffer, parser);
  auto res = parser.release();
  // Converting the header base to http::fields keeps only the fields, dropping status and version,
  // which are already held apart.
  return {res.result_int(), static_cast<http::fields>(res.base()), res.body()};
}

headers bearer(const std::string& token) { return {{"Authorization", "Bearer " + token}}; }

// Uses EXPECT rather than ASSERT, so a failed sign-in is reported while the caller still gets the
// envelope's data (null if absent) and goes on.
json login(const standin_process& s, const std::string& account, const std::string& password) {
  auto r = call(s, http::verb::post, "/auth/login", json{{"account", account}, {"password", password}}.dump());
  EXPECT_EQ(r.status, 200u) << r.body;
  return r.envelope()["data"];
}

json login_as(const standin_process& s, const std::string& role) {
  const auto& a = s.account_with_role(role);
  return login(s, a.account, a.password);
}

// Asserts the platform envelope of a refusal.
void expect_refusal(const reply& r, unsigned status, int code) {
  // Every refusal must carry a numeric code, a non-empty message and a "data" key, even if that
  // key is null.
  EXPECT_EQ(r.status, status) << r.body;
  json e = r.envelope();
  EXPECT_EQ(e["code"], code) << r.body;
  EXPECT_TRUE(e["message"].is_string() && !e["message"].get<std::string>().empty()) << r.body;
  EXPECT_TRUE(e.contains("data")) << r.body;
}

// The process starts with exactly two demo accounts, one USER and one CERTIFIED_EXPERT; each must
// sign in, get a 3600 s token pair with distinct tokens, and read its own record.
TEST(StandinAccounts, EachDemoAccountSignsInWithItsRoleAndReadsItsRecord) {
  standin_process standin;
  ASSERT_EQ(standin.accounts().size(), 2u);
  for (std::string role : {"USER", "CERTIFIED_EXPERT"}) {
    SCOPED_TRACE(role);
    const auto& account = standin.account_with_role(role);
    auto r = call(standin, http::verb::post, "/auth/login",
                  json{{"account", account.account}, {"password", account.password}}.dump());
    ASSERT_EQ(r.status, 200u) << r.body;
    json e = r.envelope();
    EXPECT_EQ(e["code"], 0);
    json data = e["data"];
    EXPECT_EQ(data["clientRole"], role);
    EXPECT_EQ(data["expiresIn"], 3600);
    ASSERT_TRUE(data["accessToken"].is_string());
    EXPECT_NE(data["accessToken"], data["refreshToken"]);

    auto me = call(standin, http::verb::get, "/users/me", "", bearer(data["accessToken"]));
    ASSERT_EQ(me.status, 200u) << me.body;
    json user = me.envelope()["data"];
    EXPECT_EQ(user["username"], account.account);
    EXPECT_EQ(user["clientRole"], role);
    // The certification level follows the role: NONE for USER, EXPERT for the expert account.
    EXPECT_EQ(user["certLevel"], role == "USER" ? "NONE" : "EXPERT");
    // A fresh account has no avatar yet, so the URL is JSON null rather than an empty string.
    EXPECT_TRUE(user["avatarUrl"].is_null());
  }
}

// A password given on the command line replaces the default one, and the default is then refused
// with the wrong-credentials code 101001.
TEST(StandinAccounts, DemoPasswordsComeFromTheCommandLine) {
  standin_process standin({"--demo-user-password", "another secret"});
  const auto& user = standin.account_with_role("USER");
  EXPECT_EQ(user.password, "another secret");
  EXPECT_EQ(login(standin, user.account, "another secret")["clientRole"], "USER");
  expect_refusal(call(standin, http::verb::post, "/auth/login",
                      json{{"account", user.account}, {"password", "demo123456"}}.dump()),
                 400, 101001);
}

TEST(StandinAccounts, RefusalsCarryTheEnvelope) {
  standin_process standin;
  const auto& user = standin.account_with_role("USER");
  struct refusal {
    const char* name;
    http::verb method;
    std::string path;
    std::string body;
    headers extra;
    unsigned status;
    int code;
  };
  // Each case runs against the same process on its own connection; the 200 KiB login body must be
  // refused with 413, and /__test routes answer 404 unless started with --test-routes.
  const std::vector<refusal> cases = {
      {"wrong password",
       http::verb::post,
       "/auth/login",
       json{{"account", user.account}, {"password", user.password + "x"}}.dump(),
       {},
       400,
       101001},
      {"unknown account",
       http::verb::post,
       "/auth/login",
       json{{"account", "nobody"}, {"password", user.password}}.dump(),
       {},
       400,
       101001},
      {"login body not JSON", http::verb::post, "/auth/login", "account=demo", {}, 400, 400},
      {"no token", http::verb::get, "/users/me", "", {}, 401, 401},
      {"unknown token", http::verb::get, "/users/me", "", bearer("made-up"), 401, 401},
      {"not a bearer token", http::verb::get, "/users/me", "", {{"Authorization", "Basic eDp5"}}, 401, 401},
      {"unknown refresh token",
       http::verb::post,
       "/auth/refresh",
       json{{"refreshToken", "made-up"}}.dump(),
       {},
       401,
       401},
      {"unknown path", http::verb::get, "/no/such/thing", "", {}, 404, 404},
      {"wrong method", http::verb::delete_, "/users/me", "", {}, 405, 405},
      {"body over the limit", http::verb::post, "/auth/login", std::string(200 * 1024, 'x'), {}, 413, 413},
      {"test routes are off by default", http::verb::get, "/__test/echo", "", {}, 404, 404},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_refusal(call(standin, c.method, c.path, c.body, c.extra), c.status, c.code);
  }
}

// A refresh hands out a new access and refresh token; the old refresh token is then spent and
// answers 101010.
TEST(StandinTokens, RefreshRotatesTheRefreshToken) {
  standin_process standin;
  json first = login_as(standin, "CERTIFIED_EXPERT");
  auto r = call(standin, http::verb::post, "/auth/refresh", json{{"refreshToken", first["refreshToken"]}}.dump());
  ASSERT_EQ(r.status, 200u) << r.body;
  json second = r.envelope()["data"];
  EXPECT_EQ(second["clientRole"], "CERTIFIED_EXPERT");
  EXPECT_NE(second["accessToken"], first["accessToken"]);
  EXPECT_NE(second["refreshToken"], first["refreshToken"]);
  EXPECT_EQ(call(standin, http::verb::get, "/users/me", "", bearer(second["accessToken"])).status, 200u);

  // A used refresh token is spent; its successor still works.
  expect_refusal(call(standin, http::verb::post, "/auth/refresh", json{{"refreshToken", first["refreshToken"]}}.dump()),
                 401, 101010);
  // The successor still works, which in turn spends it too.
  EXPECT_EQ(
      call(standin, http::verb::post, "/auth/refresh", json{{"refreshToken", second["refreshToken"]}}.dump()).status,
      200u);
}

// Logout takes the refresh token in the body and the access token in the header, and revokes only
// that sign-in.
TEST(StandinTokens, LogoutRevokesTheSignIn) {
  standin_process standin;
  json session = login_as(standin, "USER");
  json other = login_as(standin, "USER");
  auto r = call(standin, http::verb::post, "/auth/logout", json{{"refreshToken", session["refreshToken"]}}.dump(),
                bearer(session["accessToken"]));
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.envelope()["code"], 0);

  // A revoked access token answers 101010, apart from an expired one, which answers 100002.
  expect_refusal(call(standin, http::verb::get, "/users/me", "", bearer(session["accessToken"])), 401, 101010);
  expect_refusal(
      call(standin, http::verb::post, "/auth/refresh", json{{"refreshToken", session["refreshToken"]}}.dump()), 401,
      101010);
  // Another sign-in of the same account is not affected.
  EXPECT_EQ(call(standin, http::verb::get, "/users/me", "", bearer(other["accessToken"])).status, 200u);
}

// With --token-ttl 1 the token lives one second; sleeping 1.3 s passes the expiry with some margin
// against clock granularity.
TEST(StandinTokens, ExpiredAccessTokenGives100002AndRefreshRecovers) {
  standin_process standin({"--token-ttl", "1"});
  json session = login_as(standin, "USER");
  EXPECT_EQ(session["expiresIn"], 1);
  std::this_thread::sleep_for(std::chrono::milliseconds(1300));
  expect_refusal(call(standin, http::verb::get, "/users/me", "", bearer(session["accessToken"])), 401, 100002);
  // The refresh token outlives the expired access token, so the session recovers without a new
  // sign-in.
  auto r = call(standin, http::verb::post, "/auth/refresh", json{{"refreshToken", session["refreshToken"]}}.dump());
  ASSERT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(call(standin, http::verb::get, "/users/me", "", bearer(r.envelope()["data"]["accessToken"])).status, 200u);
}

// With --rate-limit 3 each token gets three calls; the fourth on token a is refused with 429,
// while token b, which has spent nothing, still passes.
TEST(StandinThrottle, SpentBudgetGives429WithRetryAfterUntilLifted) {
  standin_process standin({"--rate-limit", "3", "--test-routes"});
  json a = login_as(standin, "USER");
  json b = login_as(standin, "CERTIFIED_EXPERT");
  for (int i = 0; i < 3; ++i)
    ASSERT_EQ(call(standin, http::verb::get, "/users/me", "", bearer(a["accessToken"])).status, 200u);

  auto r = call(standin, http::verb::get, "/users/me", "", bearer(a["accessToken"]));
  expect_refusal(r, 429, 429);
  // An absent or non-numeric Retry-After makes stoi throw, which fails the test.
  int wait = std::stoi(std::string(r.fields[http::field::retry_after]));
  EXPECT_GE(wait, 1);
  EXPECT_LE(wait, 10);
  // The wait must agree in three places: the header, the envelope's top level and its data.
  EXPECT_EQ(r.envelope()["retryAfter"], wait);
  EXPECT_EQ(r.envelope()["data"]["retryAfter"], wait);

  // The budget is per token.
  EXPECT_EQ(call(standin, http::verb::get, "/users/me", "", bearer(b["accessToken"])).status, 200u);

  // A limit of 0 lifts throttling at once; the route exists only because the process runs with
  // --test-routes.
  auto off = call(standin, http::verb::post, "/__test/rate-limit", R"({"limit": 0})");
  ASSERT_EQ(off.status, 200u) << off.body;
  EXPECT_EQ(call(standin, http::verb::get, "/users/me", "", bearer(a["accessToken"])).status, 200u);
}

// A multipart/form-data body with one part named file, as the host's upload builds it.
std::pair<std::string, std::string> avatar_form(const std::string& bytes, const std::string& mime) {
  // The boundary must not occur inside any part; the test image holds a shorter dash run to check
  // that only the full boundary ends the part.
  const std::string boundary = "3f1c2a9d8e7b6a50-0a1b2c3d4e5f6071-8899aabbccddeeff-0011223344556677";
  std::string body = "--" + boundary + "\r\n" +
                     "Content-Disposition: form-data; name=\"file\"; filename=\"avatar.png\"\r\n" +
                     "Content-Type: " + mime + "\r\n\r\n" + bytes + "\r\n--" + boundary + "--\r\n";
  return {"multipart/form-data; boundary=" + boundary, body};
}

// The image is served back byte for byte under the API base and is then shown on the user record.
TEST(StandinAvatar, UploadedImageIsServedBackAndShownOnTheUserRecord) {
  standin_process standin;
  json session = login_as(standin, "USER");
  // A PNG signature followed by bytes that include CR LF and a boundary-like dash run.
  std::string png = std::string("\x89PNG\r\n\x1a\n", 8) + "\r\n--not-the-boundary\r\n" + std::string("\0\xff\x10", 3) +
                    std::string(300'000, 'p');
  auto [content_type, body] = avatar_form(png, "image/png");
  headers h = bearer(session["accessToken"]);
  h.emplace_back("Content-Type", content_type);
  auto r = call(standin, http::verb::post, "/users/me/avatar", body, h);
  ASSERT_EQ(r.status, 200u) << r.body;
  std::string url = r.envelope()["data"]["avatarUrl"];
  std::string prefix = standin.api_base() + "/avatars/";
  // rfind with position 0 is a starts-with check on the absolute avatar URL.
  ASSERT_EQ(url.rfind(prefix, 0), 0u) << url;

  // The URL already holds the API base, so it is stripped to keep call from prefixing it twice.
  auto image = call(standin, http::verb::get, url.substr(standin.api_base().size()));
  ASSERT_EQ(image.status, 200u);
  EXPECT_EQ(image.fields[http::field::content_type], "image/png");
  EXPECT_EQ(image.body, png);

  auto me = call(standin, http::verb::get, "/users/me", "", bearer(session["accessToken"]));
  EXPECT_EQ(me.envelope()["data"]["avatarUrl"], url);
}

// Each form is refused with 400: HTML labelled as PNG, a JPEG of 2 MiB plus three bytes, a valid
// PNG part sent as application/json, and a form cut short; without a token the answer is 401.
TEST(StandinAvatar, RefusesWhatIsNotAPngOrJpegForm) {
  standin_process standin;
  json session = login_as(standin, "USER");
  auto send = [&](const std::string& content_type, const std::string& body) {
    headers h = bearer(session["accessToken"]);
    h.emplace_back("Content-Type", content_type);
    return call(standin, http::verb::post, "/users/me/avatar", body, h);
  };
  auto html = avatar_form("<html><script>alert(1)</script></html>", "image/png");
  auto big = avatar_form("\xFF\xD8\xFF" + std::string(2 * 1024 * 1024, 'j'), "image/jpeg");
  auto png = avatar_form(std::string("\x89PNG\r\n\x1a\n", 8) + "x", "image/png");
  expect_refusal(send(html.first, html.second), 400, 400);
  expect_refusal(send(big.first, big.second), 400, 400);
  expect_refusal(send("application/json", png.second), 400, 400);
  // Dropping the last 10 bytes breaks the closing boundary line, so the form never ends.
  expect_refusal(send(png.first, png.second.substr(0, png.second.size() - 10)), 400, 400);
  auto no_token = call(standin, http::verb::post, "/users/me/avatar", png.second, {{"Content-Type", png.first}});
  expect_refusal(no_token, 401, 401);
}

// The echo's Retry-After must reach the wire byte for byte, which a parsing client would
// hide, so this exchange reads the raw reply.
std::string raw_exchange(const standin_process& s, const std::string& request_text) {
  // The request must carry Connection: close, because the read runs until the server ends the
  // connection; any error other than EOF fails the test.
  asio::io_context ioc;
  auto socket = connect(ioc, s.port());
  asio::write(socket, asio::buffer(request_text));
  std::string text;
  beast::error_code ec;
  asio::read(socket, asio::dynamic_buffer(text), ec);
  EXPECT_EQ(ec, asio::error::eof);
  return text;
}

// The echo reports the target with the API prefix and keeps header order, case and duplicates as
// sent, with Host first because call sets it before the extras.
TEST(StandinEcho, ReportsTheRequestAsReceived) {
  standin_process standin({"--test-routes"});
  auto r = call(standin, http::verb::put, "/__test/echo/users/me?x=1", R"({"a":1})",
                {{"accept", "application/json"},
                 {"Authorization", "Bearer t0k"},
                 {"X-Second", "two"},
                 {"x-second", "again"},
                 {"Content-Type", "application/json"}});
  ASSERT_EQ(r.status, 200u) << r.body;
  json echo = json::parse(r.body);
  EXPECT_EQ(echo["method"], "PUT");
  EXPECT_EQ(echo["target"], "/api/predictx/__test/echo/users/me?x=1");
  EXPECT_EQ(echo["body"], R"({"a":1})");
  json expected = json::array({{"Host", "127.0.0.1"},
                               {"accept", "application/json"},
                               {"Authorization", "Bearer t0k"},
                               {"X-Second", "two"},
                               {"x-second", "again"},
                               {"Content-Type", "application/json"},
                               {"Content-Length", "7"}});
  EXPECT_EQ(echo["headers"], expected);
}

TEST(StandinEcho, MakesTheRequestedReply) {
  standin_process standin({"--test-routes"});
  // retryAfter decodes to " +30\t", so the wire must show two spaces before +30 and a trailing
  // tab, untrimmed.
  std::string reply_text = raw_exchange(standin,
                                        "GET /api/predictx/__test/echo?status=429&retryAfter=%20%2B30%09 HTTP/1.1\r\n"
                                        "Host: 127.0.0.1\r\nConnection: close\r\n\r\n");
  EXPECT_EQ(reply_text.rfind("HTTP/1.1 429 ", 0), 0u) << reply_text;
  EXPECT_NE(reply_text.find("\r\nRetry-After:  +30\t\r\n"), std::string::npos) << reply_text;

  // html=1 replies with a bare HTML page under the requested status, not an envelope, so only the
  // body is compared.
  auto html = call(standin, http::verb::post, "/__test/echo?status=500&html=1");
  EXPECT_EQ(html.status, 500u);
  EXPECT_EQ(html.fields[http::field::content_type].starts_with("text/html"), true);
  EXPECT_EQ(html.body, "<html><body>server error</body></html>");

  // delayMs=300 must hold the reply for at least 300 ms, measured on the steady clock.
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call(standin, http::verb::get, "/__test/echo?delayMs=300").status, 200u);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(300));

  // A value that would end the header line is refused instead of being sent.
  expect_refusal(call(standin, http::verb::get, "/__test/echo?retryAfter=1%0D%0AX-Evil:%201"), 400, 400);
}

}  // namespace
