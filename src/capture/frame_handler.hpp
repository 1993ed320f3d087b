// Turns the pictures of one capture into `capture://frame` events. At most one picture is
// converted at a time: one that arrives meanwhile is dropped rather than queued, so a slow
// encoder lowers the frame rate instead of adding delay. Sequence numbers count the frames
// sent, starting at 0, so a dropped picture takes no number.
#pragma once

#include <atomic>
#include <cstdint>

#include "event_sink.hpp"
#include "frame_converter.hpp"
#include "pixel_view.hpp"

namespace gscope::capture {

class FrameHandler {
 public:
  explicit FrameHandler(EventSink sink) : sink_(std::move(sink)) {}

  // Any thread. Returns whether a frame was sent.
  bool on_picture(const PixelView& picture);

 private:
  EventSink sink_;
  FrameConverter converter_;
  std::atomic<bool> busy_{false};
  std::atomic<std::uint64_t> next_seq_{0};
};

}  // namespace gscope::capture
