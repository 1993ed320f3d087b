// The page's side of a local push for the tests: a WebSocket client that presents an Origin
// and sends typed messages, plus the pictures and sound it sends.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>

namespace gscope::test {

namespace net = boost::asio;
namespace beast = boost::beast;
namespace websocket = beast::websocket;

class PageSocket {
 public:
  // Connects and performs the handshake; throws boost::system::system_error when refused.
  PageSocket(unsigned short port, const std::string& origin) : ws_(io_) {
    net::ip::tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
    ws_.next_layer().connect(endpoint);
    ws_.set_option(websocket::stream_base::decorator([origin](websocket::request_type& request) {
      if (!origin.empty()) request.set(beast::http::field::origin, origin);
    }));
    ws_.binary(true);
    ws_.handshake("127.0.0.1:" + std::to_string(port), "/");
  }

  // Returns false once the host has closed the connection.
  bool send(std::uint8_t type, const std::vector<std::uint8_t>& payload) {
    message_.assign(1, type);
    message_.insert(message_.end(), payload.begin(), payload.end());
    beast::error_code error;
    ws_.write(net::buffer(message_), error);
    return !error;
  }

  // Waits for the host's next message or its Close; true when the connection ended.
  bool ended_by_host() {
    beast::flat_buffer buffer;
    beast::error_code error;
    ws_.read(buffer, error);
    return error == websocket::error::closed || error == net::error::eof || error == net::error::connection_reset;
  }

  void close() {
    beast::error_code ignored;
    ws_.close(websocket::close_code::normal, ignored);
  }

 private:
  net::io_context io_;
  websocket::stream<net::ip::tcp::socket> ws_;
  std::vector<std::uint8_t> message_;
};

// A frame of RGBA whose gradient moves with `index`, so the encoder has real work.
inline std::vector<std::uint8_t> test_frame(unsigned width, unsigned height, unsigned index) {
  std::vector<std::uint8_t> frame(std::size_t(width) * height * 4);
  for (unsigned y = 0; y < height; ++y) {
    for (unsigned x = 0; x < width; ++x) {
      std::uint8_t* pixel = &frame[(std::size_t(y) * width + x) * 4];
      pixel[0] = std::uint8_t(x + index * 8);
      pixel[1] = std::uint8_t(y + index * 4);
      pixel[2] = std::uint8_t((x ^ y) + index);
      pixel[3] = 255;
    }
  }
  return frame;
}

// `frames` stereo s16le sample frames of a 440 Hz tone starting at sample `start`.
inline std::vector<std::uint8_t> test_sound(std::size_t start, std::size_t frames) {
  std::vector<std::uint8_t> bytes(frames * 4);
  for (std::size_t i = 0; i < frames; ++i) {
    auto sample = std::int16_t(8000 * std::sin(2 * M_PI * 440.0 * double(start + i) / 48000.0));
    for (int channel = 0; channel < 2; ++channel) {
      bytes[i * 4 + channel * 2] = std::uint8_t(sample & 0xff);
      bytes[i * 4 + channel * 2 + 1] = std::uint8_t((sample >> 8) & 0xff);
    }
  }
  return bytes;
}

}  // namespace gscope::test
