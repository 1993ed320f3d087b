// The one window capture: pictures of the window at most 15 times a second as
// `capture://frame`, the sound of its program as `capture://audio`, and `capture://error`
// when the window goes away.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>

#include "audio_handler.hpp"
#include "capture_size.hpp"
#include "event_sink.hpp"
#include "frame_handler.hpp"
#include "window_audio.hpp"
#include "window_grabber.hpp"
#include "window_stream.hpp"

namespace gscope::capture {

class VideoCapture {
 public:
  // Throws CommandError with the page's text for each step that fails; nothing is left
  // running then. `window` must exist (the caller has looked).
  VideoCapture(EventSink sink, xcb_window_t window, FrameSize size);
  ~VideoCapture();

  bool audio_available() const { return audio_ != nullptr; }
  FrameSize size() const { return size_; }

 private:
  EventSink sink_;
  FrameSize size_;
  std::atomic<bool> halted_{false};  // the stream ended by itself: its sound ends with it
  FrameHandler frames_;
  AudioHandler sound_;
  std::unique_ptr<WindowGrabber> grabber_;
  std::unique_ptr<WindowAudio> audio_;
  std::unique_ptr<WindowStream> stream_;  // last: stopped first
};

}  // namespace gscope::capture
