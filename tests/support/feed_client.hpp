#pragma once
// A WebSocket client of the stand-in's feeds for tests and benchmarks: it collects what
// arrives while it is pumped.
#include <utility>  // before Asio: Boost 1.74's awaitable.hpp needs std::exchange

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

namespace gscope::test {

// A WebSocket client of one feed address. Text frames are parsed as JSON where they can be
// (else kept as a JSON string) and collected in arrival order.
class feed_client {
 public:
  feed_client(unsigned short port, const std::string& target) : ws_(ioc_) {
    ws_.next_layer().connect({boost::asio::ip::make_address("127.0.0.1"), port});
    ws_.handshake("127.0.0.1:" + std::to_string(port), target);
    read_next();
  }

  void send(const nlohmann::json& frame) {
    std::string text = frame.dump();
    bool done = false;
    boost::beast::error_code result;
    ws_.async_write(boost::asio::buffer(text), [&](boost::beast::error_code ec, std::size_t) {
      result = ec;
      done = true;
    });
    while (!done && ioc_.run_one() > 0) {
    }
    if (result) throw std::runtime_error("feed write failed: " + result.message());
  }

  // Lets frames arrive for the given time.
  void pump(std::chrono::milliseconds time) {
    ioc_.restart();
    ioc_.run_for(time);
  }

  // Pumps until at least `count` frames have arrived in all, the connection ends, or the
  // time is up.
  void pump_until(std::size_t count, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (frames.size() < count && !closed && std::chrono::steady_clock::now() < deadline)
      pump(std::chrono::milliseconds(50));
  }

  // Pumps until `done()` holds, the connection ends, or the time is up; returns done().
  // Tests wait for the frames they need this way rather than for a fixed time, so that a
  // busy machine (ctest -j2) only makes them slower, never wrong.
  template <typename Done>
  bool wait_until(Done done, std::chrono::milliseconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    while (!done() && !closed && std::chrono::steady_clock::now() < deadline) pump(std::chrono::milliseconds(50));
    return done();
  }

  std::vector<nlohmann::json> frames;
  std::size_t bytes = 0;
  bool closed = false;

 private:
  void read_next() {
    ws_.async_read(buffer_, [this](boost::beast::error_code ec, std::size_t) {
      if (ec) {
        closed = true;
        return;
      }
      std::string text = boost::beast::buffers_to_string(buffer_.data());
      buffer_.consume(buffer_.size());
      bytes += text.size();
      auto parsed = nlohmann::json::parse(text, nullptr, false);
      frames.push_back(parsed.is_discarded() ? nlohmann::json(text) : std::move(parsed));
      read_next();
    });
  }

  boost::asio::io_context ioc_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_;
  boost::beast::flat_buffer buffer_;
};

}  // namespace gscope::test
