#include "video_capture.hpp"

#include <system_error>
#include <variant>

#include "capture_texts.hpp"

namespace gscope::capture {
namespace {

// Returns 0 when the window has no `_NET_WM_PID`, which makes the constructor skip sound.
pid_t window_process(XConnection& x, xcb_window_t window) {
  const auto pid = x.property_word(window, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
  return pid ? static_cast<pid_t>(*pid) : 0;
}

}  // namespace

VideoCapture::VideoCapture(EventSink sink, xcb_window_t window, FrameSize size)
    : sink_(std::move(sink)), size_(size), frames_(sink_), sound_(sink_, "capture://audio") {
  auto x = std::make_unique<XConnection>();
  if (!x->ok()) throw CommandError("创建窗口过滤器失败：无法连接 X 服务器");
  // Read here because the connection is moved into the grabber on the next line.
  const pid_t pid = window_process(*x, window);
  auto opened = WindowGrabber::open(std::move(x), window);
  if (auto* error = std::get_if<std::string>(&opened)) throw CommandError("创建窗口过滤器失败：" + *error);
  grabber_ = std::move(std::get<std::unique_ptr<WindowGrabber>>(opened));

  // Sound is a bonus: a window whose program plays nothing, or no sound server, still captures.
  if (pid > 0) {
    audio_ = WindowAudio::open(
        pid,
        [this](const std::string& block) {
          // Sound blocks still arrive on the sound thread after the stream has stopped, so the
          // acquire load drops them once the release store below has run.
          if (!halted_.load(std::memory_order_acquire)) sound_.on_block(block);
        },
        [](const std::string&) {});
  }
  try {
    stream_ = std::make_unique<WindowStream>(
        [this]() -> std::optional<std::string> {
          WindowGrabber::Grab grab = grabber_->grab();
          if (auto* gone = std::get_if<WindowGrabber::Gone>(&grab)) return gone->description;
          if (auto* picture = std::get_if<PixelView>(&grab)) frames_.on_picture(*picture);
          return std::nullopt;
        },
        kFrameInterval,
        [this](const std::string& description) {
          halted_.store(true, std::memory_order_release);
          sink_("capture://error", json{{"message", "窗口采集已中断：" + description}});
        });
  } catch (const std::system_error& error) {
    // If this throws, `audio_` and `grabber_` are already built and are destroyed with the other
    // members, so the sound thread stops too.
    throw CommandError(with_hint("启动采集失败：", error.what()));
  }
}

VideoCapture::~VideoCapture() {
  // No grab can touch `grabber_` or `frames_` after this, and no sound block after the next line.
  stream_.reset();
  audio_.reset();
}

}  // namespace gscope::capture
