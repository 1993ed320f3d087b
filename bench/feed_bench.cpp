// Throughput of the stand-in's live feed: 20 clients subscribe to every match in play and
// count what reaches them, at several clock speeds (a faster clock produces more pushes).
// Every client is sent the same messages; their counts differ by at most the burst of one
// clock tick, as the window ends while the clients (pumped in turn) are still reading one.
// A client the server cut off for falling behind would stop far short and show as cut off.
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "support/feed_client.hpp"
#include "support/standin_process.hpp"

namespace {

namespace http = boost::beast::http;
using nlohmann::json;
using Clock = std::chrono::steady_clock;

constexpr int client_count = 20;

json request(const gscope::test::standin_process& s, http::verb method, const std::string& path,
             const std::string& token, const std::string& body = "") {
  boost::asio::io_context ioc;
  boost::asio::ip::tcp::socket socket(ioc);
  socket.connect({boost::asio::ip::make_address("127.0.0.1"), s.port()});
  http::request<http::string_body> req{method, "/api/predictx" + path, 11};
  req.set(http::field::host, "127.0.0.1");
  req.set(http::field::content_type, "application/json");
  if (!token.empty()) req.set(http::field::authorization, "Bearer " + token);
  req.body() = body;
  req.prepare_payload();
  http::write(socket, req);
  boost::beast::flat_buffer buffer;
  http::response<http::string_body> res;
  http::read(socket, buffer, res);
  json envelope = json::parse(res.body());
  if (envelope["code"] != 0) {
    std::fprintf(stderr, "%s failed: %s\n", path.c_str(), res.body().c_str());
    std::exit(1);
  }
  return envelope["data"];
}

struct figures {
  std::size_t live_matches;
  std::vector<std::size_t> messages;  // per client
  std::size_t bytes;
  int cut_off;
  double seconds;
};

figures measure(double speed, double seconds) {
  gscope::test::standin_process standin({"--speed", std::to_string(speed)});
  const auto& user = standin.account_with_role("USER");
  std::string token = request(standin, http::verb::post, "/auth/login", "",
                              json{{"account", user.account}, {"password", user.password}}.dump())["accessToken"];
  json live = request(standin, http::verb::get, "/matches?status=IN_PLAY&pageSize=100", token);
  json ids = json::array();
  for (const auto& m : live["records"]) ids.push_back(m["id"]);

  std::vector<std::unique_ptr<gscope::test::feed_client>> clients;
  for (int i = 0; i < client_count; ++i) {
    clients.push_back(std::make_unique<gscope::test::feed_client>(standin.port(), "/ws/feed?token=" + token));
    clients.back()->send({{"op", "sub"}, {"ids", ids}});
  }
  // The clients share this thread: each is pumped in turn for a short slice.
  auto start = Clock::now();
  auto end = start + std::chrono::duration<double>(seconds);
  while (Clock::now() < end)
    for (auto& c : clients) c->pump(std::chrono::milliseconds(2));
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
  figures f{ids.size(), {}, 0, 0, elapsed};
  for (auto& c : clients) {
    f.messages.push_back(c->frames.size());
    f.bytes += c->bytes;
    f.cut_off += c->closed;
  }
  return f;
}

}  // namespace

int main(int argc, char** argv) {
  double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  std::printf("live feed to %d clients subscribed to every match in play, %.0f s per speed\n", client_count, seconds);
  std::printf("%8s %6s %14s %14s %12s %12s %8s\n", "speed", "live", "msgs/s total", "msgs/s client", "KiB/s total",
              "min/max", "cut off");
  for (double speed : {60.0, 600.0, 3600.0}) {
    figures f = measure(speed, seconds);
    std::size_t total = 0;
    for (auto n : f.messages) total += n;
    auto [low, high] = std::minmax_element(f.messages.begin(), f.messages.end());
    std::printf("%8.0f %6zu %14.0f %14.1f %12.1f %6zu/%zu %8d\n", speed, f.live_matches, total / f.seconds,
                total / f.seconds / client_count, f.bytes / 1024.0 / f.seconds, *low, *high, f.cut_off);
  }
  return 0;
}
