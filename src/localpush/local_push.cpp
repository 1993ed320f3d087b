#include "local_push.hpp"

#include <unistd.h>

#include <chrono>
#include <system_error>
#include <thread>

#include "child_process.hpp"
#include "command.hpp"
#include "encoder_log.hpp"
#include "ffmpeg_command.hpp"
#include "push_server.hpp"

namespace gscope::localpush {
namespace {

// A port the system chose and released at once, for ffmpeg to listen on.
unsigned short free_audio_port() {
  net::io_context io;
  tcp::acceptor probe(io);
  beast::error_code error;
  const tcp::endpoint loopback(net::ip::make_address_v4("127.0.0.1"), 0);
  probe.open(loopback.protocol(), error);
  if (!error) probe.bind(loopback, error);
  if (error) throw CommandError("音频环回口绑定失败：" + error.message());
  return probe.local_endpoint().port();
}

// ffmpeg blocks once its error pipe is full, so the pipe is read to the end, into the log.
void read_log(UniqueFd error_pipe, EncoderLog& log) {
  char chunk[4096];
  while (true) {
    ssize_t got = ::read(error_pipe.get(), chunk, sizeof chunk);
    if (got == 0 || (got < 0 && errno != EINTR)) break;
    if (got > 0) log.feed(std::string_view(chunk, std::size_t(got)));
  }
}

constexpr auto reap_poll = std::chrono::milliseconds(20);
constexpr int reap_polls = 250;  // ffmpeg closes its error output only as it exits

}  // namespace

// Members are released in reverse order: the encoder is killed and reaped before the
// threads are joined, and both threads end on their own once it is gone.
struct LocalPush::Push {
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
  EncoderLog log;
  std::mutex encoder_mutex;  // the log thread reaps while the commands ask
  std::optional<ChildProcess> encoder;
  std::jthread server_thread;
  std::jthread stderr_thread;

  ~Push() {
    stop->store(true);
    std::lock_guard lock(encoder_mutex);
    if (encoder) {
      encoder->kill();
      try {
        encoder->wait();
      } catch (const std::system_error&) {
      }
    }
  }

  // Reads the log to its end, then reaps the encoder as soon as it has ended, so one that
  // gives up by itself leaves no zombie until the next status call.
  void watch(UniqueFd error_pipe) {
    read_log(std::move(error_pipe), log);
    for (int i = 0; i < reap_polls && !stop->load(); ++i) {
      {
        std::lock_guard lock(encoder_mutex);
        try {
          if (encoder->try_wait()) return;
        } catch (const std::system_error&) {
          return;
        }
      }
      std::this_thread::sleep_for(reap_poll);
    }
  }

  std::string status() {
    std::lock_guard lock(encoder_mutex);
    try {
      std::optional<int> code = encoder->try_wait();
      if (!code) return log.publishing() ? "running" : "starting";
      std::string reason = log.reason();
      return "exited(" + std::to_string(*code) + ")" + (reason.empty() || *code == 0 ? "" : ": " + reason);
    } catch (const std::system_error& error) {
      return "error(" + error.code().message() + ")";
    }
  }
};

LocalPush::LocalPush(LocalPushSettings settings) : settings_(std::move(settings)) {}

LocalPush::~LocalPush() { stop(); }

unsigned short LocalPush::start(const PushRequest& request) {
  std::lock_guard start_lock(start_mutex_);
  std::string program = find_ffmpeg(settings_.ffmpeg_search());
  stop();

  unsigned short audio_port = free_audio_port();
  auto push = std::make_unique<Push>();
  auto server = std::make_unique<PushServer>(settings_.allowed_origins, push->stop);
  const unsigned short port = server->port();

  try {
    push->encoder.emplace(ChildProcess::spawn(program, ffmpeg_arguments(request, audio_port),
                                              {Stream::Piped, Stream::Discarded, Stream::Piped}));
  } catch (const std::system_error& error) {
    throw CommandError("ffmpeg 启动失败：" + error.code().message());
  }
  UniqueFd input = push->encoder->take_input();
  if (!input) throw CommandError("ffmpeg stdin 不可用");
  push->stderr_thread = std::jthread(
      [watched = push.get(), error = push->encoder->take_error()]() mutable { watched->watch(std::move(error)); });
  push->server_thread = std::jthread([server = std::move(server), input = std::move(input), audio_port,
                                      fps = request.fps]() mutable { server->run(std::move(input), audio_port, fps); });

  std::lock_guard slot_lock(slot_mutex_);
  slot_ = std::move(push);
  return port;
}

void LocalPush::stop() {
  std::unique_ptr<Push> push;
  {
    std::lock_guard slot_lock(slot_mutex_);
    push = std::move(slot_);
  }
  // Released outside the lock: the status stays answerable while the threads end.
  push.reset();
}

std::string LocalPush::status() {
  std::lock_guard slot_lock(slot_mutex_);
  return slot_ ? slot_->status() : "idle";
}

int LocalPush::encoder_pid() {
  std::lock_guard slot_lock(slot_mutex_);
  if (!slot_) return 0;
  std::lock_guard lock(slot_->encoder_mutex);
  return slot_->encoder->pid();
}

}  // namespace gscope::localpush
