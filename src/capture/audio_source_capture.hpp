// The one extra audio source: the sound of a second window's program as `capture://audio2`,
// and `capture://audio2-error` once when the window goes away or the sound server drops out.
// It only looks at the window once a second to notice it going; no pictures are taken.
#pragma once

#include <atomic>
#include <memory>

#include <xcb/xcb.h>

#include "audio_handler.hpp"
#include "event_sink.hpp"
#include "window_audio.hpp"
#include "window_stream.hpp"
#include "x_connection.hpp"

namespace gscope::capture {

class AudioSourceCapture {
 public:
  // Throws CommandError with the page's text when it cannot start.
  AudioSourceCapture(EventSink sink, xcb_window_t window, pid_t pid);
  ~AudioSourceCapture();

  bool audio_available() const { return audio_ != nullptr; }

 private:
  void stopped(const std::string& description);

  EventSink sink_;
  std::atomic<bool> halted_{false};
  AudioHandler sound_;
  std::unique_ptr<XConnection> x_;
  std::unique_ptr<WindowAudio> audio_;
  std::unique_ptr<WindowStream> stream_;  // last: stopped first
};

}  // namespace gscope::capture
