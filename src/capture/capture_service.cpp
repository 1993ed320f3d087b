#include "capture_service.hpp"

#include <variant>

#include "capture_texts.hpp"
#include "window_list.hpp"

namespace gscope::capture {
namespace {

// An X display that answers stands for the screen-recording permission: without one (a pure
// Wayland session) there is nothing this host may capture.
XConnection permitted_connection() {
  XConnection x;
  if (!x.ok()) throw CommandError(kNotPermitted);
  return x;
}

// The window's size, or the not-found text when no such window exists (any window of the
// display counts, not only those the list shows).
XReply<xcb_get_geometry_reply_t> find_window(XConnection& x, std::uint32_t window_id) {
  XReply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window_id), nullptr));
  if (!geometry) throw CommandError(kWindowMissing);
  return geometry;
}

}  // namespace

json CaptureService::list_windows() {
  XConnection x = permitted_connection();
  auto listed = capture::list_windows(x);
  if (auto* error = std::get_if<ListError>(&listed))
    throw CommandError(with_hint("无法列出窗口：", error->description));
  json entries = json::array();
  for (const WindowEntry& entry : std::get<std::vector<WindowEntry>>(listed)) entries.push_back(entry.to_json());
  return entries;
}

json CaptureService::start(std::uint32_t window_id) {
  XConnection x = permitted_connection();
  return video_.with([&](std::unique_ptr<VideoCapture>& slot) {
    slot.reset();  // the old capture is gone, whatever happens next
    if (!x.ok()) throw CommandError(with_hint("无法枚举窗口：", "与 X 服务器的连接已断开"));
    const auto geometry = find_window(x, window_id);
    const FrameSize size = stream_size(geometry->width, geometry->height);
    auto capture = std::make_unique<VideoCapture>(sink_, window_id, size);
    const bool audio = capture->audio_available();
    slot = std::move(capture);
    sink_("capture://status", json{{"audioAvailable", audio}, {"w", size.width}, {"h", size.height}});
    return json(nullptr);
  });
}

json CaptureService::stop() {
  return video_.with([](std::unique_ptr<VideoCapture>& slot) {
    slot.reset();
    return json(nullptr);
  });
}

json CaptureService::audio_start(std::uint32_t window_id) {
  XConnection x = permitted_connection();
  return audio_.with([&](std::unique_ptr<AudioSourceCapture>& slot) {
    slot.reset();
    if (!x.ok()) throw CommandError(with_hint("无法枚举窗口：", "与 X 服务器的连接已断开"));
    find_window(x, window_id);
    const auto pid = x.property_word(window_id, x.atom("_NET_WM_PID"), XCB_ATOM_CARDINAL);
    auto capture = std::make_unique<AudioSourceCapture>(sink_, window_id, pid ? static_cast<pid_t>(*pid) : 0);
    const bool audio = capture->audio_available();
    slot = std::move(capture);
    return json(audio);
  });
}

json CaptureService::audio_stop() {
  return audio_.with([](std::unique_ptr<AudioSourceCapture>& slot) {
    slot.reset();
    return json(nullptr);
  });
}

json CaptureService::permission_recheck() { return json(XConnection().ok()); }

void CaptureService::release_all() noexcept {
  video_.release();
  audio_.release();
}

}  // namespace gscope::capture
