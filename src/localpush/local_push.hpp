// The local push slot: at most one running encoder with its page socket. Starting a push
// always ends the one before (SIGKILL, no graceful finish); a push whose ffmpeg ended by
// itself stays in the slot, reporting how it ended, until the next stop or start.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ffmpeg_locator.hpp"
#include "push_request.hpp"

namespace gscope::localpush {

struct LocalPushSettings {
  std::vector<std::string> allowed_origins;     // the page's own origins, exactly
  std::function<FfmpegSearch()> ffmpeg_search;  // resolved afresh for each start
};

class LocalPush {
 public:
  explicit LocalPush(LocalPushSettings settings);
  ~LocalPush();
  LocalPush(const LocalPush&) = delete;
  LocalPush& operator=(const LocalPush&) = delete;

  // Returns the loopback WebSocket port. Throws CommandError with the page's text.
  unsigned short start(const PushRequest& request);
  void stop();
  // "idle", "starting" (ffmpeg runs, not yet publishing), "running" (publishing), "exited(N)"
  // or "exited(N): reason" with ffmpeg's last telling error line, or "error(text)".
  std::string status();
  // The running encoder's process id, 0 when none is held.
  int encoder_pid();

 private:
  struct Push;

  LocalPushSettings settings_;
  std::mutex start_mutex_;  // two starts never interleave
  std::mutex slot_mutex_;   // held only to take out, store or ask
  std::unique_ptr<Push> slot_;
};

}  // namespace gscope::localpush
