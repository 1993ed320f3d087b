/*
 * Starts the extra audio source. It opens window audio for the given process when pid is positive,
 * and a stream that checks once a second that the window still exists. Both report failure through
 * stopped, which emits the error event once and mutes later blocks.
 */
#include "audio_source_capture.hpp"

#include <system_error>

#include "capture_texts.hpp"

namespace gscope::capture {
namespace {

constexpr std::chrono::milliseconds kWatchInterval{1000};

}  // namespace

AudioSourceCapture::AudioSourceCapture(EventSink sink, xcb_window_t window, pid_t pid)
    : sink_(std::move(sink)), sound_(sink_, "capture://audio2"), x_(std::make_unique<XConnection>()) {
  if (!x_->ok()) throw CommandError("创建音频采集流失败：无法连接 X 服务器");
  if (pid > 0) {
    audio_ = WindowAudio::open(
        pid,
        [this](const std::string& block) {
          // Blocks that arrive after a stop are dropped, so no audio follows the error event.
          if (!halted_.load(std::memory_order_acquire)) sound_.on_block(block);
        },
        [this](const std::string& description) { stopped(description); });
  }
  try {
    stream_ = std::make_unique<WindowStream>(
        [this, window]() -> std::optional<std::string> {
          XReply<xcb_get_geometry_reply_t> geometry(
              xcb_get_geometry_reply(x_->get(), xcb_get_geometry(x_->get(), window), nullptr));
          // A geometry reply means the window still exists. Otherwise the text says whether the
          // window closed or the X connection dropped.
          if (geometry) return std::nullopt;
          return std::string(x_->ok() ? "窗口已关闭" : "与 X 服务器的连接已断开");
        },
        kWatchInterval, [this](const std::string& description) { stopped(description); });
  } catch (const std::system_error& error) {
    throw CommandError(with_hint("启动音频采集失败：", error.what()));
  }
}

AudioSourceCapture::~AudioSourceCapture() {
  // The watcher is stopped first and the audio second, both before x_, which the watcher's check
  // uses.
  stream_.reset();
  audio_.reset();
}

void AudioSourceCapture::stopped(const std::string& description) {
  if (halted_.exchange(true, std::memory_order_acq_rel)) return;
  sink_("capture://audio2-error", json{{"message", "音频源采集已中断：" + description}});
}

}  // namespace gscope::capture
