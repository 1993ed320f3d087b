// Mixes the sound of several streams of one window (a browser plays each tab on its own) into
// one block sequence. The first stream still open sets the pace: each of its blocks goes out
// mixed with as much of the others as has arrived. When it falls silent (paused) and another
// stream runs ahead by more than a fifth of a second, that one sets the pace instead, so no
// sound waits on a stream that sends nothing.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace gscope::capture {

class PcmMixer {
 public:
  using Sink = std::function<void(const std::string& block)>;
  explicit PcmMixer(Sink sink) : sink_(std::move(sink)) {}

  void add_source(std::uint32_t id);
  void remove_source(std::uint32_t id);
  // `block` is interleaved stereo s16le from source `id`.
  void push(std::uint32_t id, const std::string& block);

 private:
  struct Source {
    std::uint32_t id;
    std::deque<std::int16_t> queued;
  };
  void flush(std::size_t samples);

  Sink sink_;
  std::vector<Source> sources_;
};

}  // namespace gscope::capture
