// Restarting the user's Chrome or Chromium with its background throttling switched off, so
// that a covered match window keeps painting while the studio captures it. The browser is
// asked to quit through its own main process (the one that holds its profile lock), never by
// killing every process of that name; it restores its tabs by itself when it starts again.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "command.hpp"

namespace gscope {

// The four switches, in the order they are passed.
extern const std::vector<std::string> antithrottle_switches;

struct RelaunchPlan {
  std::vector<std::filesystem::path> profiles;  // browser profile folders to look for a lock in
  std::vector<std::string> programs;            // the first that can be started is used
  std::chrono::milliseconds quit_wait{1800};

  // The user's default Chrome and Chromium profiles and programs.
  static RelaunchPlan from_environment();
};

// The process id in a profile's SingletonLock ("host-pid") when that process runs on this
// machine as this user and is a Chrome or Chromium; 0 otherwise.
pid_t browser_holding_profile(const std::filesystem::path& profile);

// Asks every browser found to quit (SIGTERM), waits, starts the first startable program
// detached with the switches and returns its process id. Throws CommandError
// ("重启 Chrome 失败：…") when none can be started.
pid_t relaunch_browser(const RelaunchPlan& plan);

// `relaunch_chrome_antithrottle`: runs on the pool, so the wait freezes no window.
CommandSpec relaunch_chrome_antithrottle_command();

}  // namespace gscope
