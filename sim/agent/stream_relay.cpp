#include "agent/stream_relay.hpp"

#include <cstring>
#include <filesystem>

#include "net/request_target.hpp"
#include "net/shared_state.hpp"

// The relay keeps its limits from the first byte: the message size is capped before anything
// is read, status texts go through one bounded queue with one write in flight, a socket that
// sends nothing for the idle time is ended with an error text, and a page of another origin is
// refused before the handshake (a browser sends its page's origin with every socket it opens).

namespace gscope::standin {

namespace websocket = beast::websocket;

namespace {

constexpr unsigned char webm_magic[] = {0x1A, 0x45, 0xDF, 0xA3};  // an EBML header opens every WebM

std::string status_text(std::string_view state) {
  return json{{"type", "status"}, {"state", state}}.dump();
}

bool live(const stream_recording& r) { return r.state == "starting" || r.state == "running"; }

}  // namespace

stream_relay::stream_relay(beast::tcp_stream& stream, std::shared_ptr<stream_desk> desk)
    : ws_(stream), desk_(std::move(desk)), idle_timer_(stream.get_executor()) {
  beast::get_lowest_layer(ws_).expires_never();  // the socket keeps its own timers from here
  websocket::stream_base::timeout limits{};
  limits.handshake_timeout = handshake_timeout;
  limits.idle_timeout =
      websocket::stream_base::none();  // the idle watch below sends a reason first
  limits.keep_alive_pings = false;
  ws_.set_option(limits);
  ws_.read_message_max(max_message_bytes);
  ws_.text(true);
}

asio::awaitable<void> stream_relay::refuse_plainly(const request& req, http::status status,
                                                   std::string_view message) {
  reply res = envelope_error(status, static_cast<int>(status), message);
  res.version(req.version());
  res.keep_alive(false);
  res.prepare_payload();
  auto& stream = beast::get_lowest_layer(ws_);
  stream.expires_after(std::chrono::seconds(10));
  beast::error_code ec;
  co_await http::async_write(stream, static_cast<http::response<http::string_body>&>(res),
                             asio::redirect_error(asio::use_awaitable, ec));
}

asio::awaitable<void> stream_relay::run(const request& req, shared_state& state) {
  auto origin = req[http::field::origin];
  if (!origin.empty() && !page_origin(std::string_view(origin.data(), origin.size()))) {
    co_await refuse_plainly(req, http::status::forbidden, "来源不被允许");
    co_return;
  }
  beast::error_code ec;
  co_await ws_.async_accept(req, asio::redirect_error(asio::use_awaitable, ec));
  if (ec) co_return;
  auto self = shared_from_this();
  last_data_ = std::chrono::steady_clock::now();

  auto target = parse_target(std::string_view(req.target().data(), req.target().size()));
  auto token = target ? target->param("token") : std::nullopt;
  auto push_target = target ? target->param("target") : std::nullopt;
  std::size_t running = 0;
  for (const auto& r : desk_->recordings) running += live(*r) ? 1 : 0;

  record_ = std::make_shared<stream_recording>();
  record_->id = desk_->fresh_id("relay-");
  record_->target = push_target.value_or("");
  stream_desk::remember(desk_->recordings, record_);

  if (!token || token->empty() || state.tokens.check_access(*token).state != token_state::valid) {
    fail("登录已失效，请重新登录");
  } else if (auto problem = push_target_problem(push_target.value_or("")); !problem.empty()) {
    fail("转推地址无效：" + problem);
  } else if (running >= max_live) {
    fail("中转路数已满，请稍后再试");
  } else {
    send(status_text("starting"));
    if (desk_->fail_relay) {
      auto failure = *desk_->fail_relay;
      desk_->fail_relay.reset();
      fail(failure.message);
    } else {
      try {
        auto path = std::filesystem::path(desk_->recording_dir()) / (record_->id + ".webm");
        file_.open(path, std::ios::binary | std::ios::trunc);
        record_->path = path.string();
      } catch (const std::exception&) {
      }
      if (!file_) fail("服务端无法创建录制文件");
    }
  }
  if (!failed_) asio::co_spawn(ws_.get_executor(), watch_idle(self), asio::detached);

  beast::flat_buffer buffer;
  for (;;) {
    co_await ws_.async_read(buffer, asio::redirect_error(asio::use_awaitable, ec));
    if (ec) break;  // closed, oversize (closed with 1009), or cut off
    auto data = buffer.cdata();
    if (!ws_.got_text() && !failed_) take_chunk(static_cast<const char*>(data.data()), data.size());
    buffer.consume(buffer.size());
  }
  if (ec == websocket::error::message_too_big && !failed_) {
    record_->state = "error";
    record_->message = "消息过大";
  }
  if (live(*record_)) record_->state = "closed";
  file_.close();
  if (record_->bytes == 0 && !record_->path.empty()) {
    // Nothing was recorded: leave no empty file behind.
    std::error_code ignored;
    std::filesystem::remove(record_->path, ignored);
    record_->path.clear();
  }

  // Nothing may touch the stream once this returns: cut a write still in flight and wait.
  ended_ = true;
  idle_timer_.cancel();
  if (writing_) {
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
  }
  asio::steady_timer pause(ws_.get_executor());
  while (writing_) {
    pause.expires_after(std::chrono::milliseconds(10));
    co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
  }
}

bool stream_relay::take_chunk(const char* data, std::size_t size) {
  if (size == 0) return true;
  last_data_ = std::chrono::steady_clock::now();
  if (record_->bytes == 0 &&
      (size < sizeof webm_magic || std::memcmp(data, webm_magic, sizeof webm_magic) != 0)) {
    fail("中转只接受 WebM 数据");
    return false;
  }
  if (record_->bytes + size > max_file_bytes) {
    fail("录制文件已达上限，中转已结束");
    return false;
  }
  file_.write(data, static_cast<std::streamsize>(size));
  file_.flush();
  if (!file_) {
    fail("服务端写入录制文件失败");
    return false;
  }
  bool first = record_->bytes == 0;
  record_->bytes += size;
  ++record_->chunks;
  if (first) {
    record_->state = "running";
    send(status_text("running"));
  }
  return true;
}

void stream_relay::send(std::string text) {
  if (ended_ || close_after_queue_) return;
  if (queue_.size() >= max_queued) {
    // A page that reads none of a handful of status texts is gone; end the socket.
    beast::error_code ignored;
    beast::get_lowest_layer(ws_).socket().close(ignored);
    return;
  }
  queue_.push_back(std::move(text));
  if (writing_) return;
  writing_ = true;
  asio::co_spawn(ws_.get_executor(), drain(shared_from_this()), asio::detached);
}

void stream_relay::fail(const std::string& message) {
  if (failed_) return;
  json text{{"type", "error"}};
  if (!message.empty()) text["message"] = message;
  send(text.dump());
  failed_ = true;
  close_after_queue_ = true;
  record_->state = "error";
  record_->message = message;
  if (!writing_) {
    writing_ = true;
    asio::co_spawn(ws_.get_executor(), drain(shared_from_this()), asio::detached);
  }
}

asio::awaitable<void> stream_relay::drain(std::shared_ptr<stream_relay>) {
  beast::error_code ec;
  while (!queue_.empty() && !ended_) {
    co_await ws_.async_write(asio::buffer(queue_.front()),
                             asio::redirect_error(asio::use_awaitable, ec));
    if (ec) break;
    queue_.pop_front();
  }
  if (!ec && !ended_ && close_after_queue_)
    co_await ws_.async_close(websocket::close_code::policy_error,
                             asio::redirect_error(asio::use_awaitable, ec));
  writing_ = false;
}

asio::awaitable<void> stream_relay::watch_idle(std::shared_ptr<stream_relay>) {
  beast::error_code ec;
  while (!ended_ && !failed_) {
    idle_timer_.expires_after(std::chrono::seconds(1));
    co_await idle_timer_.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (ended_ || failed_) break;
    if (std::chrono::steady_clock::now() - last_data_ >= idle_timeout)
      fail("超过 30 秒未收到画面数据，中转已结束");
  }
}

}  // namespace gscope::standin
