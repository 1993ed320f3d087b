// The stand-in's cloud agent as the streaming studio drives it, over loopback: the egress life
// cycle of the WHIP route and its envelope, the refusals of start, TURN and the WHIP proxy, the
// preview page, and the relay socket, which must write the page's WebM chunks into a file that
// ffprobe reads as the WebM that was sent, and refuse what no page should send.

#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/websocket.hpp>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>

#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
namespace fs = std::filesystem;
using gscope::test::header_list;
using gscope::test::http_reply;
using gscope::test::sign_in;
using gscope::test::standin_process;
using nlohmann::json;

// One exchange with the agent, which sits at the server's root (not below the API base).
http_reply agent(const standin_process& s, http::verb method, const std::string& path, const std::string& body = "",
                 const header_list& headers = {}) {
  asio::io_context ioc;
  asio::ip::tcp::socket socket(ioc);
  socket.connect({asio::ip::make_address("127.0.0.1"), s.port()});
  http::request<http::string_body> req{method, path, 11};
  req.set(http::field::host, "127.0.0.1");
  for (const auto& [name, value] : headers) req.insert(name, value);
  req.body() = body;
  req.prepare_payload();
  http::write(socket, req);
  beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(socket, buffer, res);
  http_reply reply{res.result_int(), {}, res.body()};
  for (const auto& f : res) reply.fields.emplace_back(f.name_string(), f.value());
  return reply;
}

http_reply post(const standin_process& s, const std::string& path, const json& body, const header_list& extra = {}) {
  header_list headers{{"Content-Type", "application/json"}};
  headers.insert(headers.end(), extra.begin(), extra.end());
  return agent(s, http::verb::post, path, body.dump(), headers);
}

json test_control(const standin_process& s, const std::string& path, const json& body = nullptr) {
  auto r = body.is_null() ? gscope::test::call_api(s, "GET", path) : gscope::test::post_json(s, path, body);
  EXPECT_EQ(r.status, 200u) << path << ": " << r.body;
  return r.json()["data"];
}

std::string token_of(const standin_process& s) {
  const auto& who = s.account_with_role("USER");
  return sign_in(s, who.account, who.password)["accessToken"].get<std::string>();
}

std::string encoded(const std::string& text) {
  std::string out;
  char hex[4];
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      out += hex;
    }
  }
  return out;
}

// A relay client as the page's is: binary chunks out, text status messages in. Reads give up
// after 10 s, so that a missing message fails the test rather than hanging it.
class relay_client {
 public:
  relay_client(unsigned short port, const std::string& target, const std::string& origin) : ws_(ioc_) {
    ws_.next_layer().connect({asio::ip::make_address("127.0.0.1"), port});
    timeval limit{10, 0};
    ::setsockopt(ws_.next_layer().native_handle(), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    if (!origin.empty())
      ws_.set_option(websocket::stream_base::decorator(
          [origin](websocket::request_type& req) { req.set(http::field::origin, origin); }));
    // The asynchronous handshake, since Boost 1.74's blocking one keeps a refusal's reply to itself.
    ws_.async_handshake(handshake_reply, "127.0.0.1:" + std::to_string(port), target,
                        [this](beast::error_code ec) { handshake_error = ec; });
    ioc_.run();
    ws_.binary(true);
  }

  bool open() const { return !handshake_error; }

  bool send(const char* data, std::size_t size) {
    beast::error_code ec;
    ws_.write(asio::buffer(data, size), ec);
    return !ec;
  }

  // The next text message as JSON; nothing once the socket has ended (then `close_code` holds
  // the code of the agent's close frame, if one came).
  std::optional<json> next() {
    beast::flat_buffer buffer;
    beast::error_code ec;
    ws_.read(buffer, ec);
    if (ec) {
      close_code = ws_.reason().code;
      return std::nullopt;
    }
    return json::parse(beast::buffers_to_string(buffer.data()), nullptr, false);
  }

  void close() {
    beast::error_code ec;
    ws_.close(websocket::close_code::normal, ec);
  }

  websocket::response_type handshake_reply;
  beast::error_code handshake_error;
  std::uint16_t close_code = 0;

 private:
  asio::io_context ioc_;
  websocket::stream<asio::ip::tcp::socket> ws_;
};

std::string relay_path(const std::string& target, const std::string& token) {
  return "/stream?target=" + encoded(target) + "&token=" + encoded(token);
}

json status_message(const char* state) { return json{{"type", "status"}, {"state", state}}; }

std::string slurp(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string run_output(const std::string& command) {
  std::string out;
  if (FILE* pipe = ::popen(command.c_str(), "r")) {
    char buffer[512];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
    ::pclose(pipe);
  }
  return out;
}

struct scratch_dir {
  scratch_dir() {
    std::string pattern = (fs::temp_directory_path() / "gscope-stream-test-XXXXXX").string();
    path = ::mkdtemp(pattern.data());
  }
  ~scratch_dir() {
    std::error_code ignored;
    fs::remove_all(path, ignored);
  }
  fs::path path;
};

TEST(StandinStream, EgressStartsReportsAndStops) {
  standin_process s({"--test-routes"});
  std::string token = token_of(s);
  auto first = post(s, "/stream/start", {{"target", " rtmp://live.example.com/app/key "}, {"token", token}},
                    {{"Origin", "gscope://app"}});
  ASSERT_EQ(first.status, 200u) << first.body;
  EXPECT_EQ(first.field("Access-Control-Allow-Origin"), "gscope://app");
  json body = first.json();
  EXPECT_EQ(body["code"], 0);
  json started = body["data"];
  std::string id = started["egressId"], key = started["streamKey"];
  EXPECT_EQ(started["whipUrl"], s.base_url() + "/stream/whip?stream=" + key);
  EXPECT_EQ(started["turn"]["username"].get<std::string>().find(':') != std::string::npos, true);
  EXPECT_FALSE(started["turn"]["credential"].get<std::string>().empty());

  auto status_of = [&](const std::string& egress) {
    auto r = agent(s, http::verb::get, "/stream/status?id=" + encoded(egress));
    EXPECT_EQ(r.status, 200u) << r.body;
    return r.json()["data"];
  };
  json waiting = status_of(id);
  EXPECT_EQ(waiting["egress"], "waiting");
  EXPECT_EQ(waiting["srsStream"], false);
  EXPECT_FALSE(waiting["message"].get<std::string>().empty());

  // The preview page names the stream; a second start of the account replaces the first.
  auto page = agent(s, http::verb::get, "/stream/player?stream=" + key);
  EXPECT_EQ(page.status, 200u);
  EXPECT_NE(page.body.find(key), std::string::npos);
  EXPECT_NE(page.field("Content-Type").find("text/html"), std::string::npos);
  json second = post(s, "/stream/start", {{"target", ""}, {"token", token}}).json()["data"];
  EXPECT_EQ(status_of(id)["egress"], "replaced");
  std::string second_id = second["egressId"];
  EXPECT_NE(second_id, id);

  // As the media server would report it: forwarding, with the stream present.
  test_control(s, "/__test/stream/egress", {{"id", second_id}, {"state", "running"}, {"message", "转推中"}});
  json running = status_of(second_id);
  EXPECT_EQ(running["egress"], "running");
  EXPECT_EQ(running["srsStream"], true);
  EXPECT_EQ(running["message"], "转推中");

  auto stopped = post(s, "/stream/stop", {{"id", second_id}});
  EXPECT_EQ(stopped.json()["code"], 0);
  EXPECT_EQ(status_of(second_id)["egress"], "stopped");
  EXPECT_EQ(status_of(id)["egress"], "replaced");  // a stop changes no other egress

  json listed = test_control(s, "/__test/stream");
  ASSERT_EQ(listed["egresses"].size(), 2u);
  EXPECT_EQ(listed["egresses"][0]["target"], "rtmp://live.example.com/app/key");
  EXPECT_EQ(test_control(s, "/__test/stream/reset", json::object())["egresses"].size(), 0u);
  EXPECT_EQ(agent(s, http::verb::get, "/stream/status?id=" + encoded(id)).status, 404u);
}

TEST(StandinStream, RefusalsCarryTheAgentsMessage) {
  standin_process s({"--test-routes"});
  std::string token = token_of(s);
  struct refusal {
    const char* name;
    json script;  // a scripted failure of the next start, or null
    std::string body;
    unsigned status;
    json message;  // null: the reply carries no message
  };
  const refusal cases[] = {
      {"no token", nullptr, json{{"target", ""}}.dump(), 401, "登录已失效，请重新登录"},
      {"bad token", nullptr, json{{"target", ""}, {"token", "nope"}}.dump(), 401, "登录已失效，请重新登录"},
      {"not json", nullptr, "target=", 400, "请求体须为 JSON 对象"},
      {"other scheme", nullptr, json{{"target", "http://x.example/live"}, {"token", token}}.dump(), 400,
       "转推地址无效：仅支持 rtmp:// rtmps:// srt:// 地址"},
      {"no host", nullptr, json{{"target", "srt://:9000"}, {"token", token}}.dump(), 400,
       "转推地址无效：地址缺少主机名"},
      {"scripted",
       {{"route", "start"}, {"status", 503}, {"message", "转推节点繁忙"}},
       json{{"target", ""}, {"token", token}}.dump(),
       503,
       "转推节点繁忙"},
      {"scripted bare",
       {{"route", "start"}, {"status", 500}},
       json{{"target", ""}, {"token", token}}.dump(),
       500,
       nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.script.is_null()) test_control(s, "/__test/stream/fail", c.script);
    auto r = agent(s, http::verb::post, "/stream/start", c.body, {{"Content-Type", "application/json"}});
    EXPECT_EQ(r.status, c.status) << r.body;
    json body = r.json();
    EXPECT_NE(body["code"], 0);
    if (c.message.is_null())
      EXPECT_FALSE(body.contains("message")) << r.body;
    else
      EXPECT_EQ(body["message"], c.message);
  }
  // A scripted failure answers once; the same start then succeeds, with rtmps and srt too.
  for (const char* target : {"rtmps://a.example/live/k", "SRT://b.example:9000?streamid=k"})
    EXPECT_EQ(post(s, "/stream/start", {{"target", target}, {"token", token}}).json()["code"], 0) << target;
  EXPECT_EQ(test_control(s, "/__test/stream")["egresses"].size(), 2u);

  // TURN needs a signed-in token; the WHIP proxy says plainly that it cannot answer offers.
  EXPECT_FALSE(
      agent(s, http::verb::get, "/stream/turn?token=" + encoded(token)).json()["data"]["turn"]["urls"].empty());
  EXPECT_EQ(agent(s, http::verb::get, "/stream/turn?token=nope").status, 401u);
  auto proxy = post(s, "/stream/whip", {{"bearer", "webrtc://push.example/live/k"}, {"sdp", "v=0\r\n"}});
  EXPECT_EQ(proxy.status, 501u);
  EXPECT_NE(proxy.json()["message"].get<std::string>().find("WHIP"), std::string::npos);
  // The standard form, at the WHIP address a start handed out (and only there).
  std::string key = test_control(s, "/__test/stream")["egresses"][0]["streamKey"];
  for (const auto& [stream, status] : {std::pair{key, 501u}, std::pair{std::string("nope"), 404u}}) {
    auto plain =
        agent(s, http::verb::post, "/stream/whip?stream=" + stream, "v=0\r\n", {{"Content-Type", "application/sdp"}});
    EXPECT_EQ(plain.status, status) << plain.body;
    if (status == 501u) EXPECT_NE(plain.body.find("WebRTC"), std::string::npos);
  }
  EXPECT_EQ(post(s, "/stream/whip", {{"bearer", "rtmp://x/y"}, {"sdp", "v=0\r\n"}}).status, 400u);
  EXPECT_EQ(test_control(s, "/__test/stream")["whipOffers"], 2);

  auto unknown = agent(s, http::verb::get, "/stream/player?stream=" + encoded("<script>x</script>"));
  EXPECT_EQ(unknown.status, 404u);
  EXPECT_EQ(unknown.body.find("<script>"), std::string::npos);
  EXPECT_NE(unknown.body.find("&lt;script&gt;"), std::string::npos);
}

// A media server behind the WHIP address is taken only on this machine's loopback, and one
// that does not answer is reported to the page as such, not as an answer.
TEST(StandinStream, MediaServerIsLoopbackOnlyAndAnUnreachableOneIsReported) {
  standin_process s({"--test-routes"});
  for (const char* url : {"http://10.0.0.1:8080/whip", "https://127.0.0.1:8080/whip", "http://127.0.0.1:0/whip",
                          "http://127.0.0.1:70000/whip", "http://127.0.0.1:8080", "http://127.0.0.1:80x/whip",
                          "http://127.0.0.1:8080/a b", "http://127.0.0.1.example:80/whip"}) {
    auto r = gscope::test::post_json(s, "/__test/stream/media", {{"whipUrl", url}});
    EXPECT_EQ(r.status, 400u) << url;
  }
  EXPECT_EQ(test_control(s, "/__test/stream")["media"], "");

  // A port nothing listens on: taken from a closed acceptor.
  unsigned short closed = [] {
    asio::io_context ioc;
    asio::ip::tcp::acceptor probe(ioc, {asio::ip::make_address("127.0.0.1"), 0});
    return probe.local_endpoint().port();
  }();
  std::string media = "http://127.0.0.1:" + std::to_string(closed) + "/whip";
  test_control(s, "/__test/stream/media", {{"whipUrl", media}});
  EXPECT_EQ(test_control(s, "/__test/stream")["media"], media);
  std::string token = token_of(s);
  std::string key = post(s, "/stream/start", {{"target", ""}, {"token", token}}).json()["data"]["streamKey"];
  auto offer =
      agent(s, http::verb::post, "/stream/whip?stream=" + key, "v=0\r\n", {{"Content-Type", "application/sdp"}});
  EXPECT_EQ(offer.status, 502u) << offer.body;
  EXPECT_NE(offer.body.find("媒体服务不可达"), std::string::npos) << offer.body;
  EXPECT_EQ(agent(s, http::verb::delete_, "/stream/whip/session/wh-1-000000000000").status, 404u);
}

TEST(StandinStream, RelayRecordsTheWebMItReceives) {
  scratch_dir scratch;
  fs::path source = scratch.path / "source.webm";
  std::string make =
      "ffmpeg -nostdin -loglevel error -f lavfi -i testsrc=size=320x240:rate=15 -f lavfi -i sine "
      "-t 2 -c:v libvpx -c:a libopus -y '" +
      source.string() + "'";
  ASSERT_EQ(std::system(make.c_str()), 0);
  std::string media = slurp(source);
  ASSERT_GT(media.size(), 1000u);

  fs::path recordings = scratch.path / "recordings";
  standin_process s({"--test-routes", "--stream-dir", recordings.string()});
  relay_client relay(s.port(), relay_path("rtmp://live.example.com/app/key", token_of(s)), "gscope://app");
  ASSERT_TRUE(relay.open()) << relay.handshake_error.message();
  EXPECT_EQ(relay.next(), status_message("starting"));
  constexpr std::size_t chunk = 16 * 1024;  // the recorder's slices, smaller so the file comes in many
  for (std::size_t at = 0; at < media.size(); at += chunk)
    ASSERT_TRUE(relay.send(media.data() + at, std::min(chunk, media.size() - at)));
  EXPECT_EQ(relay.next(), status_message("running"));
  relay.close();

  json recorded;
  for (int i = 0; i < 100; ++i) {
    recorded = test_control(s, "/__test/stream")["recordings"][0];
    if (recorded["state"] == "closed") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  ASSERT_EQ(recorded["state"], "closed") << recorded.dump();
  fs::path file = recorded["path"].get<std::string>();
  EXPECT_EQ(file.parent_path(), recordings);
  EXPECT_EQ(recorded["bytes"], media.size());
  EXPECT_EQ(slurp(file), media);
  std::string probe = run_output(
      "ffprobe -v error -show_entries format=format_name:stream=codec_name "
      "-of default=nw=1:nk=1 '" +
      file.string() + "'");
  EXPECT_NE(probe.find("webm"), std::string::npos) << probe;
  EXPECT_NE(probe.find("vp8"), std::string::npos) << probe;
  EXPECT_NE(probe.find("opus"), std::string::npos) << probe;
}

TEST(StandinStream, RelayRefusesWhatNoPageShouldSend) {
  scratch_dir scratch;
  standin_process s({"--test-routes", "--stream-dir", scratch.path.string()});
  std::string token = token_of(s);
  const std::string good = "rtmp://live.example.com/app/key";
  const std::string webm_head("\x1A\x45\xDF\xA3", 4);

  // Refused after the handshake with an error text the page shows.
  struct refusal {
    const char* name;
    json script;
    std::string target, token, first_chunk;
    json error;
  };
  const refusal cases[] = {
      {"signed out", nullptr, good, "nope", "", {{"type", "error"}, {"message", "登录已失效，请重新登录"}}},
      {"bad target",
       nullptr,
       "ftp://x/y",
       token,
       "",
       {{"type", "error"}, {"message", "转推地址无效：仅支持 rtmp:// rtmps:// srt:// 地址"}}},
      {"not webm", nullptr, good, token, "RIFF....AVI ", {{"type", "error"}, {"message", "中转只接受 WebM 数据"}}},
      {"scripted bare", {{"route", "relay"}}, good, token, "", {{"type", "error"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.script.is_null()) test_control(s, "/__test/stream/fail", c.script);
    relay_client relay(s.port(), relay_path(c.target, c.token), "http://127.0.0.1:5173");
    ASSERT_TRUE(relay.open());
    auto message = relay.next();
    bool started = message == status_message("starting");
    if (started) {
      if (!c.first_chunk.empty()) relay.send(c.first_chunk.data(), c.first_chunk.size());
      message = relay.next();
    }
    EXPECT_EQ(message, c.error);
    EXPECT_EQ(relay.next(), std::nullopt);  // and the socket ends
    EXPECT_EQ(relay.close_code, websocket::close_code::policy_error);
  }

  // A message above the cap is closed with 1009, and nothing of it is kept.
  {
    relay_client relay(s.port(), relay_path(good, token), "");
    ASSERT_TRUE(relay.open());
    EXPECT_EQ(relay.next(), status_message("starting"));
    std::string oversize = webm_head + std::string(4 << 20, 'x');
    relay.send(oversize.data(), oversize.size());
    EXPECT_EQ(relay.next(), std::nullopt);
    EXPECT_EQ(relay.close_code, websocket::close_code::too_big);
    json last = json::object();
    for (int i = 0; i < 100 && last.value("state", "") != "error"; ++i) {
      if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(50));
      last = test_control(s, "/__test/stream")["recordings"].back();
    }
    EXPECT_EQ(last["bytes"], 0);
    EXPECT_EQ(last["state"], "error");
    EXPECT_EQ(last["path"], "");  // no empty file left
    EXPECT_TRUE(fs::is_empty(scratch.path));
  }

  // A page of another origin is turned away before the handshake.
  relay_client foreign(s.port(), relay_path(good, token), "https://evil.example");
  EXPECT_FALSE(foreign.open());
  EXPECT_EQ(foreign.handshake_reply.result_int(), 403u);
}

}  // namespace
