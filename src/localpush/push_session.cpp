#include "push_session.hpp"

#include <algorithm>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstring>
#include <optional>

#include "media_timeline.hpp"
#include "pipe_writer.hpp"
#include "push_wire.hpp"

namespace gscope::localpush {
namespace {

using namespace std::chrono_literals;

constexpr auto request_timeout = 10s;
constexpr auto stop_poll = 50ms;
// Sound kept while ffmpeg is not yet listening for it: two seconds, then blocks are dropped.
constexpr std::size_t max_pending_sound = 2 * 48000 * 4;

class PushSession : public std::enable_shared_from_this<PushSession> {
 public:
  PushSession(tcp::socket socket, const SessionContext& context)
      : ws_(std::move(socket)), audio_(ws_.get_executor()), context_(context), timeline_(context.fps) {}

  net::awaitable<SessionEnd> run() {
    net::co_spawn(ws_.get_executor(), watch_stop(shared_from_this()), net::detached);
    SessionEnd end = SessionEnd::Refused;
    try {
      if (co_await open()) {
        end = SessionEnd::Served;
        co_await serve();
      }
    } catch (const boost::system::system_error&) {
      // The page went away, a limit was crossed or the stop closed the socket.
    }
    finished_ = true;
    beast::error_code ignored;
    audio_.close(ignored);
    beast::get_lowest_layer(ws_).socket().close(ignored);
    co_return end;
  }

 private:
  // Any web page can open a loopback WebSocket, so the Origin is the check that the peer is
  // the application's own page. Refusals are answered and do not use up the push.
  net::awaitable<bool> open() {
    beast::tcp_stream& stream = beast::get_lowest_layer(ws_);
    http::request_parser<http::empty_body> parser;
    parser.header_limit(8 * 1024);
    stream.expires_after(request_timeout);
    co_await http::async_read(stream, buffer_, parser, net::use_awaitable);
    http::request<http::empty_body> request = parser.release();
    if (!websocket::is_upgrade(request) ||
        !origin_allowed(std::string_view(request[http::field::origin].data(), request[http::field::origin].size()))) {
      http::response<http::string_body> refusal{http::status::forbidden, request.version()};
      refusal.set(http::field::content_type, "text/plain; charset=utf-8");
      refusal.body() = "forbidden: not the application's page";
      refusal.keep_alive(false);
      refusal.prepare_payload();
      co_await http::async_write(stream, refusal, net::use_awaitable);
      co_return false;
    }
    stream.expires_never();
    websocket::stream_base::timeout timeouts{};
    timeouts.handshake_timeout = 2s;  // also bounds the wait for the page's Close reply
    timeouts.idle_timeout = 30s;      // pinged at half of it, so a quiet live page stays
    timeouts.keep_alive_pings = true;
    ws_.set_option(timeouts);
    ws_.read_message_max(wire::max_message);
    co_await ws_.async_accept(request, net::use_awaitable);
    co_return true;
  }

  net::awaitable<void> serve() {
    for (;;) {
      co_await ws_.async_read(buffer_, net::use_awaitable);
      bool handed_on = !ws_.got_binary() || hand_on(buffer_.data());
      buffer_.consume(buffer_.size());
      if (!handed_on || context_.stop.load()) break;
    }
    if (ws_.is_open()) co_await ws_.async_close(websocket::close_code::normal, net::use_awaitable);
  }

  // False when the encoder can no longer be written to.
  bool hand_on(net::const_buffer message) {
    if (message.size() == 0) return true;
    const auto* bytes = static_cast<const unsigned char*>(message.data());
    const unsigned char* payload = bytes + 1;
    const std::size_t size = message.size() - 1;
    if (bytes[0] == wire::clock) {
      if (size == wire::clock_size) next_time_ = read_time(payload);
      return true;
    }
    if (bytes[0] == wire::video_frame) return send_frame(payload, size, std::exchange(next_time_, std::nullopt));
    if (bytes[0] == wire::sound_block) return send_sound(payload, size, std::exchange(next_time_, std::nullopt));
    return true;
  }

  static double read_time(const unsigned char* payload) {
    std::uint64_t bits = 0;
    for (int i = 7; i >= 0; --i) bits = (bits << 8) | payload[i];
    return std::bit_cast<double>(bits);
  }

  bool send_frame(const unsigned char* payload, std::size_t size, std::optional<double> time) {
    if (time && !std::isfinite(*time)) time.reset();
    FramePlan plan = timeline_.place_frame(time, !last_frame_.empty());
    if (!write_previous(plan.previous)) return false;
    for (std::size_t i = 0; i < plan.current; ++i) {
      if (!write_frame(payload, size)) return false;
    }
    // Kept for the repeats a later gap may need; one frame, overwritten in place.
    if (time) last_frame_.assign(payload, payload + size);
    return true;
  }

  bool write_previous(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
      if (!write_frame(last_frame_.data(), last_frame_.size())) return false;
    }
    return true;
  }

  // Every frame, a repeat included, goes after the silence that keeps the sound close behind
  // it, so that a long run of repeats alternates with sound in one-frame steps.
  bool write_frame(const unsigned char* bytes, std::size_t size) {
    if (sound_started_ && !keep_sound_up(frames_sent_)) return false;
    ++frames_sent_;
    return !write_all(context_.encoder_input, bytes, size, [this] { connect_sound(); }) && !sound_failed_;
  }

  bool keep_sound_up(std::uint64_t frame) {
    const std::size_t silence = timeline_.silence_before_frame(frame);
    if (silence == 0) return true;
    const std::vector<unsigned char> zeros(silence * 4, 0);
    return send_pcm(zeros.data(), zeros.size());
  }

  bool send_sound(const unsigned char* payload, std::size_t size, std::optional<double> time) {
    if (time && !std::isfinite(*time)) time.reset();
    sound_started_ = true;
    connect_sound();
    const std::size_t frames = size / 4;
    SoundPlan plan = timeline_.place_sound(time, frames);
    std::size_t repeats = last_frame_.empty() ? 0 : timeline_.frames_to_hold_lead();
    if (plan.silence > 0) {
      silence_.assign(plan.silence * 4, 0);
      if (!send_sound_beside_picture(silence_.data(), silence_.size(), repeats)) return false;
    }
    const std::size_t skipped = plan.skip * 4;
    if (skipped < size && !send_sound_beside_picture(payload + skipped, size - skipped, repeats)) return false;
    return write_previous(repeats);
  }

  // Sound goes out a frame's worth at a time, with the repeats the picture is owed written in
  // between once the sound leads, so that neither side runs further ahead of the other than
  // ffmpeg waits for (a second of padded sound after a hold-up, written whole before its
  // repeats, had stopped both pipes for good).
  bool send_sound_beside_picture(const unsigned char* bytes, std::size_t size, std::size_t& repeats) {
    const std::size_t step = 4 * (MediaTimeline::sample_rate / std::max(1u, context_.fps));
    for (std::size_t at = 0; at < size; at += step) {
      if (!send_pcm(bytes + at, std::min(step, size - at))) return false;
      for (; repeats > 0 && picture_sent_ms() + MediaTimeline::max_sound_lag_ms < sound_sent_ms(); --repeats) {
        if (!write_previous(1)) return false;
      }
    }
    return true;
  }

  double picture_sent_ms() const { return double(frames_sent_) * 1000.0 / std::max(1u, context_.fps); }
  double sound_sent_ms() const { return double(samples_sent_) * 1000.0 / MediaTimeline::sample_rate; }

  bool send_pcm(const unsigned char* payload, std::size_t size) {
    samples_sent_ += size / 4;
    connect_sound();
    if (!audio_.is_open()) {
      if (pending_sound_.size() + size <= max_pending_sound)
        pending_sound_.insert(pending_sound_.end(), payload, payload + size);
      return true;
    }
    return !sound_failed_ && send_bytes(payload, size);
  }

  // ffmpeg listens for its sound only after it has read the first frames, and then stops
  // reading frames until the sound connects. So the connection is tried on every sound block
  // and also while a frame waits on the full pipe (else both sides would wait forever), and
  // sound that came before it is kept and sent first, so that picture and sound stay aligned.
  void connect_sound() {
    if (!sound_started_ || audio_.is_open()) return;
    beast::error_code error;
    audio_.connect({net::ip::make_address_v4("127.0.0.1"), context_.audio_port}, error);
    if (error) {
      audio_.close(error);
      return;
    }
    if (!pending_sound_.empty() && !send_bytes(pending_sound_.data(), pending_sound_.size())) sound_failed_ = true;
    pending_sound_.clear();
    pending_sound_.shrink_to_fit();
  }

  bool send_bytes(const unsigned char* bytes, std::size_t size) {
    beast::error_code error;
    std::size_t sent = net::write(audio_, net::buffer(bytes, size), error);
    return !error && (size == 0 || sent > 0);
  }

  // The stop flag is read after every message; this also ends a connection that waits for
  // the page's next message.
  static net::awaitable<void> watch_stop(std::shared_ptr<PushSession> self) {
    net::steady_timer timer(self->ws_.get_executor());
    while (!self->finished_) {
      timer.expires_after(stop_poll);
      co_await timer.async_wait(net::use_awaitable);
      if (!self->finished_ && self->context_.stop.load()) {
        beast::error_code ignored;
        beast::get_lowest_layer(self->ws_).socket().close(ignored);
        co_return;
      }
    }
  }

  bool origin_allowed(std::string_view origin) const {
    const auto& allowed = context_.allowed_origins;
    return !origin.empty() && std::find(allowed.begin(), allowed.end(), origin) != allowed.end();
  }

  websocket::stream<beast::tcp_stream> ws_;
  tcp::socket audio_;
  beast::flat_buffer buffer_;
  const SessionContext& context_;
  bool finished_ = false;
  bool sound_started_ = false;
  bool sound_failed_ = false;
  std::vector<unsigned char> pending_sound_;
  MediaTimeline timeline_;
  std::optional<double> next_time_;
  std::vector<unsigned char> last_frame_;
  std::vector<unsigned char> silence_;
  std::uint64_t frames_sent_ = 0;
  std::uint64_t samples_sent_ = 0;
};

}  // namespace

net::awaitable<SessionEnd> run_push_session(tcp::socket socket, const SessionContext& context) {
  auto session = std::make_shared<PushSession>(std::move(socket), context);
  co_return co_await session->run();
}

}  // namespace gscope::localpush
