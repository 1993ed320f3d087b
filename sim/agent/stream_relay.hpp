// One relay socket of the studio's compatibility mode: the page's media recorder sends WebM
// chunks as binary messages, and the agent writes them, in order and unchanged, into one file
// for this stream while it reports its state in the text messages the page reads.
#pragma once
#include <boost/beast/websocket.hpp>

#include <chrono>
#include <cstdint>
#include <deque>
#include <fstream>
#include <memory>
#include <string>

#include "agent/stream_desk.hpp"
#include "net/asio_compat.hpp"

namespace gscope::standin {

struct shared_state;

class stream_relay : public std::enable_shared_from_this<stream_relay> {
 public:
  // A recorder slice is one second at 2.5 Mbit/s, about 320 KB; a key frame slice may be
  // several times that. Anything larger is no recorder's and is closed with 1009.
  static constexpr std::size_t max_message_bytes = 4 << 20;
  static constexpr std::uint64_t max_file_bytes = 1ULL << 30;  // over an hour at the relay's rate
  static constexpr std::size_t max_queued = 16;                // status texts waiting to be sent
  static constexpr std::size_t max_live = 8;                   // relays recording at once
  static constexpr std::chrono::seconds handshake_timeout{10};
  static constexpr std::chrono::seconds idle_timeout{
      30};  // the recorder sends a chunk every second

  stream_relay(beast::tcp_stream& stream, std::shared_ptr<stream_desk> desk);

  // Serves the connection from the upgrade request to its end. The stream must outlive it.
  asio::awaitable<void> run(const request& req, shared_state& state);

 private:
  void send(std::string text);
  // Sends {"type":"error",...} (without a message when `message` is empty), records it, closes.
  void fail(const std::string& message);
  bool take_chunk(const char* data, std::size_t size);
  asio::awaitable<void> drain(std::shared_ptr<stream_relay> keep_alive);
  asio::awaitable<void> watch_idle(std::shared_ptr<stream_relay> keep_alive);
  asio::awaitable<void> refuse_plainly(const request& req, http::status status,
                                       std::string_view message);

  beast::websocket::stream<beast::tcp_stream&> ws_;
  std::shared_ptr<stream_desk> desk_;
  std::shared_ptr<stream_recording> record_;
  std::ofstream file_;
  std::deque<std::string> queue_;
  bool close_after_queue_ = false;
  bool writing_ = false;
  bool failed_ = false;
  bool ended_ = false;
  asio::steady_timer idle_timer_;
  std::chrono::steady_clock::time_point last_data_;
};

}  // namespace gscope::standin
