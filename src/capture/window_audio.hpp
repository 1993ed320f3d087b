// The sound of one window's program through the sound server (PulseAudio, or PipeWire in its
// place): every playback stream of that process or its children is recorded on its own from
// the monitor of the sink it plays to, at 48 kHz stereo, and the streams are mixed into one
// block sequence. Streams that start later are picked up as the server announces them.
#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

namespace gscope::capture {

class WindowAudio {
 public:
  using BlockSink = std::function<void(const std::string& block)>;
  using FailureSink = std::function<void(const std::string& description)>;

  // Nothing when the sound server cannot be reached. `on_block` and `on_failure` run on the
  // sound thread; `on_failure` at most once, when the server connection breaks.
  static std::unique_ptr<WindowAudio> open(pid_t pid, BlockSink on_block, FailureSink on_failure);

  ~WindowAudio();
  WindowAudio(const WindowAudio&) = delete;
  WindowAudio& operator=(const WindowAudio&) = delete;

  struct State;  // defined with the sound server's handles, out of sight of callers
  explicit WindowAudio(std::unique_ptr<State> state);

 private:
  std::unique_ptr<State> state_;
};

}  // namespace gscope::capture
