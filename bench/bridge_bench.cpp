// Commands per second and round-trip time of a trivial command (get_endpoints) over the
// browser-mode bridge, measured with a real WebSocket client against the real host.
#include <algorithm>
#include <chrono>
#include <iostream>
#include <utility>  // Asio 1.74 uses std::exchange without including it
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "host_process.hpp"

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;
using Clock = std::chrono::steady_clock;

int main() {
  BrowserModeHost host(GSCOPE_HOST_PATH);
  net::io_context io;
  websocket::stream<net::ip::tcp::socket> ws(io);
  // The TCP connection is made first and the WebSocket handshake then runs over it, to the port
  // the host printed.
  ws.next_layer().connect({net::ip::make_address("127.0.0.1"), static_cast<unsigned short>(host.port())});
  std::string origin = "http://127.0.0.1:" + std::to_string(host.port());
  // The decorator puts an Origin equal to the host's own http address on the upgrade request; it
  // must be set before the handshake.
  ws.set_option(websocket::stream_base::decorator(
      [&](websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
  ws.handshake(origin.substr(7), "/bridge?label=main&key=" + host.key());
  ws.text(true);

  auto request = [](int id) {
    return nlohmann::json{{"id", id}, {"cmd", "get_endpoints"}, {"args", nlohmann::json::object()}}.dump();
  };
  beast::flat_buffer buffer;
  // Reads one whole message and empties the shared buffer, so each read starts clean; reply
  // contents are not checked.
  auto read_reply = [&] {
    ws.read(buffer);
    buffer.consume(buffer.size());
  };

  // Sequential round trips.
  constexpr int round_trips = 5000;
  std::vector<double> micros;
  for (int i = 0; i < round_trips; ++i) {
    auto start = Clock::now();
    ws.write(net::buffer(request(i)));
    read_reply();
    micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
  }
  // Sorted so that median and p99 can be read by index: with 5000 samples, indices 2500 and 4950.
  std::sort(micros.begin(), micros.end());

  // Pipelined: everything sent at once, then every reply read.
  constexpr int burst = 20000;
  auto start = Clock::now();
  // Timing spans both loops, so throughput is 20000 divided by the time to send every request and
  // read every reply.
  for (int i = 0; i < burst; ++i) ws.write(net::buffer(request(i)));
  for (int i = 0; i < burst; ++i) read_reply();
  double seconds = std::chrono::duration<double>(Clock::now() - start).count();

  std::cout << "bridge (browser mode, get_endpoints)\n"
            << "  round trip median: " << micros[micros.size() / 2] << " us, p99: " << micros[micros.size() * 99 / 100]
            << " us over " << round_trips << " calls\n"
            << "  throughput: " << static_cast<long>(burst / seconds) << " commands/s (" << burst
            << " pipelined calls)\n";
  ws.close(websocket::close_code::normal);
}
