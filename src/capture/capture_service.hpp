// The six capture operations over the two process-wide slots (the window capture and the
// extra audio source), each slot with its own lock so that both can run at once.
#pragma once

#include <cstdint>

#include "audio_source_capture.hpp"
#include "capture_slot.hpp"
#include "event_sink.hpp"
#include "video_capture.hpp"

namespace gscope::capture {

class CaptureService {
 public:
  explicit CaptureService(EventSink sink) : sink_(std::move(sink)) {}

  json list_windows();
  json start(std::uint32_t window_id);
  json stop();
  json audio_start(std::uint32_t window_id);
  json audio_stop();
  // Whether capture is possible now: an X display can be opened. There is never a prompt.
  json permission_recheck();

  // The main window closes: both captures end, errors ignored.
  void release_all() noexcept;

 private:
  EventSink sink_;
  CaptureSlot<VideoCapture> video_{"采集会话锁 poisoned"};
  CaptureSlot<AudioSourceCapture> audio_{"音频会话锁 poisoned"};
};

}  // namespace gscope::capture
