#include "whip_push.hpp"

#include <atomic>
#include <condition_variable>
#include <thread>

#include "feed_server.hpp"
#include "ice_servers.hpp"
#include "whip_answer.hpp"
#include "whip_pipeline.hpp"
#include "whip_signal.hpp"
#include "whip_status.hpp"

namespace gscope::whip {
namespace {

using namespace std::chrono_literals;

constexpr auto error_poll = 100ms;
// An endpoint that answers without reachable candidates (or without saying its candidates
// are complete) would leave the push connecting for ever; a browser gives up on ICE after
// about half a minute, and so does the host.
constexpr auto connect_limit = 30s;
constexpr std::uint32_t max_side = 4096;
constexpr std::uint32_t max_fps = 60;

const char* bad_size = "画面尺寸或帧率不正确";
const char* bad_frame = "收到的画面尺寸与推流不符，推流已停止";

std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

void check_picture(const WhipRequest& request) {
  if (request.width == 0 || request.height == 0 || request.width > max_side || request.height > max_side ||
      request.fps == 0 || request.fps > max_fps)
    throw CommandError(bad_size);
}

json parse_ice_server(const json& value) {
  if (!value.is_string()) return value;
  json parsed = json::parse(value.get<std::string>(), nullptr, false);
  if (parsed.is_discarded()) throw CommandError("ICE 服务器格式不正确");
  return parsed;
}

}  // namespace

// One push: its status, pipeline, feed thread and the supervisor that ends it. Ending is
// decided once (stop, page gone, failure) and carried out by the supervisor, never on a
// GStreamer thread, which must not tear down its own pipeline.
struct WhipPush::Push {
  const WhipPushSettings& settings;
  const std::optional<std::string> bearer;
  std::shared_ptr<std::atomic<bool>> stop_flag = std::make_shared<std::atomic<bool>>(false);
  unsigned short port = 0;

  std::mutex status_mutex;
  WhipStatus status = whip_start();

  std::mutex end_mutex;
  std::condition_variable end_signal;
  std::optional<WhipStatus> ending;  // set once: the final status decided

  std::unique_ptr<WhipPipeline> pipeline;
  std::optional<std::string> resource;
  FeedTarget target;
  std::jthread feed_thread;
  std::jthread supervisor;

  Push(const WhipPushSettings& settings, std::optional<std::string> bearer)
      : settings(settings), bearer(std::move(bearer)) {}

  ~Push() {
    if (!supervisor.joinable()) {
      finish();  // the start failed: its error says it all
      return;
    }
    request_end(Phase::Stopped);
    supervisor.join();
  }

  void report(const WhipStatus& next) {
    std::lock_guard lock(status_mutex);
    status = next;
    json record = to_json(status);
    record["port"] = port;
    settings.emit(record);
  }

  json record() {
    std::lock_guard lock(status_mutex);
    json record = to_json(status);
    record["port"] = port;
    return record;
  }

  WhipStatus current() {
    std::lock_guard lock(status_mutex);
    return status;
  }

  void on_state(ConnectionState connection, IceState ice) {
    std::optional<WhipStatus> next;
    {
      std::lock_guard lock(status_mutex);
      next = whip_on_state_change(status, connection, ice, now_ms());
    }
    if (!next) return;
    report(*next);
    if (next->phase == Phase::Failed || next->phase == Phase::Stopped) request_end(next->phase, next->message);
  }

  // Decides the end (the first decision holds) and wakes the supervisor.
  void request_end(Phase phase, const std::string& message = {}) {
    std::optional<WhipStatus> next = whip_end(current(), phase, message);
    {
      std::lock_guard lock(end_mutex);
      if (ending) return;
      ending = next ? *next : current();
    }
    if (next) report(*next);
    end_signal.notify_all();
  }

  bool end_requested() {
    std::lock_guard lock(end_mutex);
    return ending.has_value();
  }

  void supervise() {
    const auto connect_deadline = std::chrono::steady_clock::now() + connect_limit;
    while (!end_requested()) {
      if (auto error = pipeline->next_error(error_poll)) request_end(Phase::Failed, "WebRTC 推流出错：" + *error);
      if (current().phase == Phase::Connecting && std::chrono::steady_clock::now() > connect_deadline)
        request_end(Phase::Failed);
    }
    finish();
  }

  // Stops the feed, takes the pipeline down, then ends the session on the endpoint.
  void finish() {
    stop_flag->store(true);
    if (feed_thread.joinable()) feed_thread.join();
    pipeline.reset();
    if (resource) end_session(*settings.client, *resource, bearer);
    resource.reset();
  }

  void on_feed_end(FeedEnd end) {
    if (end == FeedEnd::BadFrame)
      request_end(Phase::Failed, bad_frame);
    else
      request_end(Phase::Stopped);
  }
};

WhipPush::WhipPush(WhipPushSettings settings) : settings_(std::move(settings)) {}

WhipPush::~WhipPush() { stop(); }

unsigned short WhipPush::start(const WhipRequest& request) {
  std::lock_guard start_lock(start_mutex_);
  check_picture(request);
  IceServers ice = ice_servers(parse_ice_server(request.ice_server));
  stop();

  auto push = std::make_unique<Push>(settings_, request.bearer);
  auto server = std::make_unique<FeedServer>(settings_.allowed_origins, push->stop_flag);
  push->port = server->port();
  push->report(push->status);

  Push* owner = push.get();
  push->pipeline = std::make_unique<WhipPipeline>(
      PipelineSettings{request.width, request.height, request.fps, std::move(ice)},
      [owner](ConnectionState connection, IceState ice_state) { owner->on_state(connection, ice_state); });
  push->report(whip_with_codec(push->current(), push->pipeline->codec()));

  const std::string offer = push->pipeline->create_offer();
  WhipAnswer answer = exchange_offer(*settings_.client, request.whip_url, offer, request.bearer);
  // From here on the endpoint holds a session: a failure below still sends its DELETE.
  push->resource = answer.resource;
  check_answer(answer.sdp, push->pipeline->codec());
  push->pipeline->accept_answer(answer.sdp);

  WhipPipeline* pipeline = push->pipeline.get();
  push->target = FeedTarget{
      std::size_t(request.width) * request.height * 4,
      [pipeline](const std::uint8_t* bytes, std::size_t size) { pipeline->push_frame(bytes, size); },
      [pipeline](const std::uint8_t* bytes, std::size_t size) { pipeline->push_sound(bytes, size); },
  };
  push->feed_thread = std::jthread([owner, server = std::move(server), wait = settings_.connect_wait] {
    owner->on_feed_end(server->run(owner->target, wait));
  });
  push->supervisor = std::jthread([owner] { owner->supervise(); });

  const unsigned short port = push->port;
  std::lock_guard slot_lock(slot_mutex_);
  slot_ = std::move(push);
  return port;
}

void WhipPush::stop() {
  std::unique_ptr<Push> push;
  {
    std::lock_guard slot_lock(slot_mutex_);
    push = std::move(slot_);
  }
  // Released outside the lock: the status stays answerable while the push ends.
  push.reset();
}

json WhipPush::status() {
  std::lock_guard slot_lock(slot_mutex_);
  return slot_ ? slot_->record() : json(nullptr);
}

}  // namespace gscope::whip
