// Turns the sound of one capture into audio events (`capture://audio` for the window capture,
// `capture://audio2` for the extra audio source): one event per non-empty block, numbered
// from 0 independently of the frames.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "event_sink.hpp"

namespace gscope::capture {

class AudioHandler {
 public:
  AudioHandler(EventSink sink, std::string event) : sink_(std::move(sink)), event_(std::move(event)) {}

  // Any thread. `block` is a PCM block (interleaved stereo s16le).
  void on_block(const std::string& block);

 private:
  EventSink sink_;
  std::string event_;
  std::atomic<std::uint64_t> next_seq_{0};
};

}  // namespace gscope::capture
