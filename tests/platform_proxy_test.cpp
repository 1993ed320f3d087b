// The platform proxy against the real stand-in over loopback, plus listeners of the test's
// own for the failures a real server cannot be made to produce on demand.
#include "platform_proxy.hpp"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/read_until.hpp>
#include <boost/asio/streambuf.hpp>
#include <boost/asio/write.hpp>

#include "base64.hpp"
#include "http_client.hpp"
#include "support/refusing_port.hpp"
#include "support/standin_process.hpp"

namespace gscope {
namespace {

namespace asio = boost::asio;
using tcp = asio::ip::tcp;

// Points the proxy at another API base for one test and puts the old value back.
class ScopedApiBase {
 public:
  // Saves any current value before overwriting, so the destructor can tell a previously unset
  // variable from a set one.
  explicit ScopedApiBase(const std::string& base) {
    if (const char* old = std::getenv("GSCOPE_API_BASE")) previous_ = old;
    setenv("GSCOPE_API_BASE", base.c_str(), 1);
  }
  // Nested instances unwind in reverse order, so the fixture's own base returns when an inner
  // scope ends.
  ~ScopedApiBase() {
    if (previous_) {
      setenv("GSCOPE_API_BASE", previous_->c_str(), 1);
    } else {
      unsetenv("GSCOPE_API_BASE");
    }
  }

 private:
  std::optional<std::string> previous_;
};

// A port that takes connections into its backlog and never answers them. The kernel
// completes the handshake, so a client that connected shows up as a pending connection.
class SilentListener {
 public:
  // Port 0 lets the kernel choose a free port. Non-blocking mode makes accept return an error at
  // once when the backlog is empty instead of waiting.
  SilentListener() : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)) {
    acceptor_.non_blocking(true);
  }
  unsigned short port() const { return acceptor_.local_endpoint().port(); }
  // Accepting takes one queued connection and closes it when socket leaves scope, so a later call
  // sees only connections made after this one.
  bool has_pending_connection() {
    tcp::socket socket(io_);
    boost::system::error_code error;
    acceptor_.accept(socket, error);
    return !error;
  }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
};

// Answers one connection with a fixed raw response and closes it.
class OneShotServer {
 public:
  // Members are initialised in declaration order, so the acceptor is bound before the thread
  // starts accepting. The jthread joins on destruction, so each instance needs one client to
  // connect, or its destructor waits in accept.
  explicit OneShotServer(std::string response)
      : acceptor_(io_, tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)),
        thread_([this, response = std::move(response)] {
          tcp::socket socket(io_);
          acceptor_.accept(socket);
          asio::streambuf request;
          // Reads only up to the blank line after the headers; any request body stays unread.
          asio::read_until(socket, request, "\r\n\r\n");
          asio::write(socket, asio::buffer(response));
        }) {}
  unsigned short port() const { return acceptor_.local_endpoint().port(); }

 private:
  asio::io_context io_;
  tcp::acceptor acceptor_;
  std::jthread thread_;
};

// Returns the CommandError text, or "(no error)" when the handler returns normally, so an
// unexpected success fails as a string mismatch. Other exception types propagate.
std::string error_of(json (*handler)(const json&), const json& args) {
  try {
    handler(args);
  } catch (const CommandError& e) {
    return e.what();
  }
  return "(no error)";
}

// Body and token default to null; the tests treat null and an empty string as different inputs.
json request_args(std::string method, std::string path, json body = nullptr, json token = nullptr) {
  return {
      {"method", std::move(method)}, {"path", std::move(path)}, {"body", std::move(body)}, {"token", std::move(token)}};
}

class PlatformProxy : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    standin_ = std::make_unique<test::standin_process>(std::vector<std::string>{"--test-routes"});
  }
  static void TearDownTestSuite() { standin_.reset(); }

  static std::string api_base() { return standin_->api_base(); }

  // The echo route's account of the request it received.
  static json echoed(const json& reply) { return json::parse(reply.at("body").get<std::string>()); }

  // Header names and values as received, without the two that libcurl writes itself.
  static std::vector<std::pair<std::string, std::string>> sent_headers(const json& echo) {
    std::vector<std::pair<std::string, std::string>> headers;
    for (const auto& h : echo.at("headers")) {
      std::string name = h.at(0);
      // Lower-cases names so comparisons ignore the case libcurl or the proxy chose, and keeps the
      // received order.
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name != "host" && name != "content-length") headers.emplace_back(name, h.at(1));
    }
    return headers;
  }

  ScopedApiBase base_{api_base()};
  static std::unique_ptr<test::standin_process> standin_;
};

std::unique_ptr<test::standin_process> PlatformProxy::standin_;

// Non-2xx statuses come back as data, not errors, with the body text unchanged. The echoed target
// shows the path appended after the base's /api/predictx.
TEST_F(PlatformProxy, PassesEveryStatusThroughWithItsBody) {
  json ok = api_request(request_args("GET", "/__test/echo?status=200"));
  EXPECT_EQ(ok.at("status"), 200);
  EXPECT_EQ(echoed(ok).at("target"), "/api/predictx/__test/echo?status=200");

  json unauthorised = api_request(request_args("GET", "/__test/echo?status=401"));
  EXPECT_EQ(unauthorised.at("status"), 401);
  EXPECT_EQ(echoed(unauthorised).at("method"), "GET");

  json failed = api_request(request_args("GET", "/__test/echo?status=500&html=1"));
  EXPECT_EQ(failed.at("status"), 500);
  EXPECT_EQ(failed.at("body"), "<html><body>server error</body></html>");
  EXPECT_EQ(failed.at("retryAfter"), nullptr);
}

// For these cases Accept is application/json. A null or empty token omits Authorization, and any
// string body, even an empty one, adds Content-Type. A null body is sent as empty.
TEST_F(PlatformProxy, SendsExactlyTheHeadersAndBodyAskedFor) {
  using Headers = std::vector<std::pair<std::string, std::string>>;
  struct Case {
    json body, token;
    Headers headers;
  };
  const Case cases[] = {
      {nullptr, nullptr, {{"accept", "application/json"}}},
      {nullptr, "", {{"accept", "application/json"}}},
      {"", nullptr, {{"accept", "application/json"}, {"content-type", "application/json"}}},
      {"{\"a\":1}",
       "tok-123",
       {{"accept", "application/json"}, {"authorization", "Bearer tok-123"}, {"content-type", "application/json"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("body " + c.body.dump() + ", token " + c.token.dump());
    json echo = echoed(api_request(request_args("POST", "/__test/echo?status=200", c.body, c.token)));
    EXPECT_EQ(sent_headers(echo), c.headers);
    EXPECT_EQ(echo.at("method"), "POST");
    EXPECT_EQ(echo.at("body"), c.body.is_null() ? "" : c.body.get<std::string>());
  }
}

// Retry-After counts only as whole seconds after trimming spaces and a leading plus: %20%2B30%20
// arrives as " +30 " and gives 30. A fraction, a negative number or an HTTP date gives null, as
// does a 200 without the header.
TEST_F(PlatformProxy, ReadsRetryAfterOnlyWhenItIsWholeSeconds) {
  const std::pair<std::string, json> cases[] = {
      {"&retryAfter=30", 30},
      {"&retryAfter=%20%2B30%20", 30},
      {"&retryAfter=30.5", nullptr},
      {"&retryAfter=-1", nullptr},
      {"&retryAfter=Wed,%2021%20Oct%202015%2007:28:00%20GMT", nullptr},
      {"", nullptr},
  };
  for (const auto& [query, expected] : cases) {
    json reply = api_request(request_args("GET", "/__test/echo?status=429" + query));
    EXPECT_EQ(reply.at("status"), 429) << query;
    EXPECT_EQ(reply.at("retryAfter"), expected) << query;
  }
  EXPECT_EQ(api_request(request_args("GET", "/__test/echo?status=200")).at("retryAfter"), nullptr);
}

// Lower- and mixed-case names are upper-cased before checking, and a refused method is quoted
// upper-cased, so patch is reported as PATCH.
TEST_F(PlatformProxy, TakesMethodsInAnyCaseButOnlyTheFourItKnows) {
  EXPECT_EQ(echoed(api_request(request_args("get", "/__test/echo?status=200"))).at("method"), "GET");
  EXPECT_EQ(echoed(api_request(request_args("Put", "/__test/echo?status=200", "{}"))).at("method"), "PUT");
  EXPECT_EQ(echoed(api_request(request_args("delete", "/__test/echo?status=200"))).at("method"), "DELETE");
  EXPECT_EQ(error_of(api_request, request_args("patch", "/__test/echo?status=200")), "unsupported method: PATCH");
  EXPECT_EQ(error_of(api_request, request_args("HEAD", "/__test/echo?status=200")), "unsupported method: HEAD");
}

TEST_F(PlatformProxy, AppendsThePathToTheBaseWithoutItsTrailingSlashes) {
  {
    // Trailing slashes on the base are dropped, so base/// still joins to a single slash.
    ScopedApiBase slashes(api_base() + "///");
    json echo = echoed(api_request(request_args("GET", "/__test/echo?status=200")));
    EXPECT_EQ(echo.at("target"), "/api/predictx/__test/echo?status=200");
  }
  {
    // The path is appended as plain text with no separator added: .../__test/ec plus ho?status=200
    // gives .../__test/echo?status=200.
    ScopedApiBase split(api_base() + "/__test/ec");
    json echo = echoed(api_request(request_args("GET", "ho?status=200")));
    EXPECT_EQ(echo.at("target"), "/api/predictx/__test/echo?status=200");
  }
}

// Eight threads each send six requests with a 20 ms server delay, so requests overlap. Each reply
// must echo its own unique n, showing replies are not crossed between threads.
TEST_F(PlatformProxy, ServesConcurrentRequestsOnTheSharedClient) {
  std::vector<std::thread> threads;
  std::vector<int> good(8, 0);
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([t, &good] {
      for (int i = 0; i < 6; ++i) {
        std::string path = "/__test/echo?status=200&delayMs=20&n=" + std::to_string(t * 100 + i);
        json reply = api_request(request_args("GET", path));
        if (reply.at("status") == 200 && echoed(reply).at("target") == "/api/predictx" + path) ++good[t];
      }
    });
  }
  for (auto& thread : threads) thread.join();
  EXPECT_EQ(good, std::vector<int>(8, 6));
}

// An empty base, a scheme-less base and an ftp base all yield the same builder error, even though
// the scheme-less one names a real refusing port.
TEST_F(PlatformProxy, ReportsUnusableBasesAsBuilderErrors) {
  test::refusing_port port;
  const std::string bases[] = {"", "127.0.0.1:" + std::to_string(port.port()) + "/api/x", "ftp://127.0.0.1/x"};
  for (const std::string& base : bases) {
    ScopedApiBase unusable(base);
    EXPECT_EQ(error_of(api_request, request_args("GET", "/users/me")), "request: builder error") << base;
  }
}

// The send failure names the full URL with the base's trailing slash dropped (.../api/x/users/me).
// The avatar upload reports the same way with its own prefix and the /users/me/avatar path.
TEST_F(PlatformProxy, ReportsARefusedConnectionAsASendFailure) {
  test::refusing_port port;
  std::string base = "http://127.0.0.1:" + std::to_string(port.port()) + "/api/x";
  ScopedApiBase refused(base + "/");
  EXPECT_EQ(error_of(api_request, request_args("GET", "/users/me")),
            "request: error sending request for url (" + base + "/users/me)");
  json avatar = {{"bytesBase64", "Zm9v"}, {"filename", "a.png"}, {"mime", "image/png"}, {"token", "t"}};
  EXPECT_EQ(error_of(upload_avatar, avatar),
            "upload request: error sending request for url (" + base + "/users/me/avatar)");
}

TEST_F(PlatformProxy, ReportsABodyThatBreaksOffAsAReadFailure) {
  // Content-Length promises 50 bytes, but only the 15 of "only part of it" arrive before the
  // server closes, so the failure comes while reading the body, not while sending.
  OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: 50\r\n\r\nonly part of it");
  ScopedApiBase breaks_off("http://127.0.0.1:" + std::to_string(server.port()));
  std::string error = error_of(api_request, request_args("GET", "/users/me"));
  EXPECT_TRUE(error.starts_with("read body: ")) << error;
  EXPECT_EQ(error.find("error sending request"), std::string::npos) << error;
}

// Each invalid sequence becomes U+FFFD. \xff and \xfe give one each, the cut-off 3-byte sequence
// gives one, \xc0\xaf gives two because \xc0 never starts a valid sequence, and the encoded
// surrogate gives three, one per byte.
TEST_F(PlatformProxy, ReplacesInvalidUtf8InAReplyBody) {
  struct Case {
    std::string sent, passed_on;
  };
  const Case cases[] = {
      {"{\"name\":\"\xff\xfe\"}", "{\"name\":\"\uFFFD\uFFFD\"}"},
      {"\xe4\xb8\xad\xe4\xb8", "中\uFFFD"},    // cut off inside the second character
      {"\xc0\xafok", "\uFFFD\uFFFDok"},        // an overlong "/" is not a "/"
      {"\xed\xa0\x80", "\uFFFD\uFFFD\uFFFD"},  // a surrogate half
      {"比分 2:1", "比分 2:1"},
  };
  for (const Case& c : cases) {
    // A fresh server per case, since each answers one connection; the exact Content-Length lets
    // the client read the whole body.
    OneShotServer server("HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.sent.size()) +
                         "\r\nConnection: close\r\n\r\n" + c.sent);
    ScopedApiBase raw("http://127.0.0.1:" + std::to_string(server.port()));
    json reply = api_request(request_args("GET", "/users/me"));
    EXPECT_EQ(reply.at("body"), c.passed_on) << json(c.passed_on).dump();
    // nlohmann::json's dump throws on invalid UTF-8 by default, so this confirms the returned
    // string holds none.
    EXPECT_NO_THROW(reply.dump()) << "the reply must be valid JSON text";
  }
}

// The listener never accepts, but the kernel completes the handshake, so the request waits for a
// reply until the proxy's time limit and is then reported as a send failure.
TEST_F(PlatformProxy, GivesUpOnASilentServerAfterTheTimeLimit) {
  SilentListener silent;
  std::string base = "http://127.0.0.1:" + std::to_string(silent.port()) + "/api/x";
  ScopedApiBase never_answers(base);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(error_of(api_request, request_args("GET", "/users/me")),
            "request: error sending request for url (" + base + "/users/me)");
  std::chrono::duration<double> waited = std::chrono::steady_clock::now() - start;
  // The limit is 20 s: a request must neither give up early nor hang on much longer.
  EXPECT_GE(waited.count(), 19.5);
  EXPECT_LT(waited.count(), 25.0);
  // A pending connection shows the client did connect, so the wait was for an answer, not for a
  // connection.
  EXPECT_TRUE(silent.has_pending_connection());
}

// Both inputs must be refused with no connection reaching the listener. '!' is ASCII 33 at offset
// 4 of "Zm9v!mFy", and the mime error reuses the media type parser's description with a "mime: "
// prefix.
TEST_F(PlatformProxy, RefusesABadAvatarBeforeAnyNetworkActivity) {
  SilentListener listener;
  ScopedApiBase watched("http://127.0.0.1:" + std::to_string(listener.port()) + "/api/x");
  const std::pair<json, std::string> cases[] = {
      {{{"bytesBase64", "Zm9v!mFy"}, {"filename", "a.png"}, {"mime", "image/png"}, {"token", "t"}},
       "base64 decode: Invalid symbol 33, offset 4."},
      {{{"bytesBase64", "Zm9v"}, {"filename", "a.png"}, {"mime", "image png"}, {"token", "t"}},
       "mime: expected '/' after the type at position 5, found 0x20"},
  };
  for (const auto& [args, error] : cases) EXPECT_EQ(error_of(upload_avatar, args), error);
  EXPECT_FALSE(listener.has_pending_connection());
}

// Appending /users/me/avatar to a base that ends in a query puts the suffix into to=, so the echo
// route receives the upload. The retryAfter=5 in the query is not reported for the 201.
TEST_F(PlatformProxy, UploadsTheAvatarAsOneMultipartPart) {
  // The echo route stands in for /users/me/avatar: the fixed suffix lands in its query.
  ScopedApiBase echo_base(api_base() + "/__test/echo?status=201&retryAfter=5&to=");
  json args = {
      {"bytesBase64", base64_encode("PNG-bytes")}, {"filename", "me \"1\".png"}, {"mime", "image/png"}, {"token", ""}};
  json reply = upload_avatar(args);
  EXPECT_EQ(reply.at("status"), 201);
  EXPECT_EQ(reply.at("retryAfter"), nullptr);
  json echo = echoed(reply);
  EXPECT_EQ(echo.at("method"), "POST");
  EXPECT_EQ(echo.at("target"), "/api/predictx/__test/echo?status=201&retryAfter=5&to=/users/me/avatar");

  auto headers = sent_headers(echo);
  ASSERT_EQ(headers.size(), 3u);
  EXPECT_EQ(headers[0], (std::pair<std::string, std::string>{"accept", "*/*"}));
  EXPECT_EQ(headers[1].first, "authorization");
  EXPECT_EQ(headers[1].second.substr(0, 6), "Bearer");  // "Bearer " with the empty token
  EXPECT_EQ(headers[2].first, "content-type");
  std::smatch match;
  // The boundary is four groups of 16 lowercase hex digits joined by hyphens.
  std::regex form("multipart/form-data; boundary=([0-9a-f]{16}(-[0-9a-f]{16}){3})");
  ASSERT_TRUE(std::regex_match(headers[2].second, match, form)) << headers[2].second;
  std::string boundary = match[1];
  // The quotes in the filename are percent-encoded as %22. The single part is framed by the
  // boundary with CRLF line ends and closed by --boundary--.
  EXPECT_EQ(echo.at("body"), "--" + boundary + "\r\n" +
                                 "Content-Disposition: form-data; name=\"file\"; filename=\"me %221%22.png\"\r\n"
                                 "Content-Type: image/png\r\n\r\n"
                                 "PNG-bytes\r\n--" +
                                 boundary + "--\r\n");
}

// Logs in as the USER account through the proxy, uploads a binary image, then fetches the returned
// avatarUrl and compares bytes.
TEST_F(PlatformProxy, UploadedAvatarIsServedBackByteForByte) {
  const auto& user = standin_->account_with_role("USER");
  json login_body = {{"account", user.account}, {"password", user.password}};
  json login = api_request(request_args("POST", "/auth/login", login_body.dump()));
  ASSERT_EQ(login.at("status"), 200) << login.at("body");
  std::string token = json::parse(login.at("body").get<std::string>()).at("data").at("accessToken");

  std::string image("\x89PNG\r\n\x1a\n", 8);
  // 7 and 256 share no factor, so i*7 mod 256 visits all 256 byte values once per 256 steps. The
  // 4096 steps cover them 16 times, zero included, after the 8-byte PNG signature.
  for (int i = 0; i < 4096; ++i) image.push_back(static_cast<char>(i * 7 % 256));
  json reply = upload_avatar(
      {{"bytesBase64", base64_encode(image)}, {"filename", "avatar.png"}, {"mime", "image/png"}, {"token", token}});
  ASSERT_EQ(reply.at("status"), 200) << reply.at("body");
  EXPECT_EQ(reply.at("retryAfter"), nullptr);
  std::string url = json::parse(reply.at("body").get<std::string>()).at("data").at("avatarUrl");

  // Fetched on the client directly: the proxy's reply is text, the image is not.
  HttpResult fetched = shared_http_client().send({"GET", url, {}, std::nullopt});
  ASSERT_TRUE(std::holds_alternative<HttpResponse>(fetched));
  EXPECT_EQ(std::get<HttpResponse>(fetched).status, 200);
  const std::string& served = std::get<HttpResponse>(fetched).body;
  ASSERT_EQ(served.size(), image.size());
  // mismatch reads image for the length of served, which the size assertion above makes equal.
  EXPECT_TRUE(served == image) << "first difference at byte "
                               << std::mismatch(served.begin(), served.end(), image.begin()).first - served.begin();
}

}  // namespace
}  // namespace gscope
