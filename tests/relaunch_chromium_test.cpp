// The Chrome relaunch against Debian's Chromium under a private X server and a private home:
// the running browser (found through its profile lock) quits and a new one starts on the same
// profile with the anti-throttle switches. A developer's own browser is never touched.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <thread>

#include "browser_relaunch.hpp"
#include "child_process.hpp"

namespace gscope {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
using localpush::ChildProcess;
using localpush::Stream;

// Chromium may rewrite its process title to the whole command line joined by spaces (seen
// after a relaunch on a busy machine), so the words are split at NULs and spaces alike.
std::vector<std::string> command_line(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::replace(text.begin(), text.end(), '\0', ' ');
  std::istringstream words(text);
  std::vector<std::string> args;
  for (std::string arg; words >> arg;) args.push_back(arg);
  return args;
}

pid_t wait_for_lock_holder(const fs::path& profile, pid_t other) {
  for (int i = 0; i < 300; ++i) {
    pid_t pid = browser_holding_profile(profile);
    if (pid != 0 && pid != other) return pid;
    std::this_thread::sleep_for(100ms);
  }
  return 0;
}

class ChromiumRelaunch : public ::testing::Test {
 protected:
  void SetUp() override {
    home_ = fs::temp_directory_path() / ("gscope-relaunch-" + std::to_string(::getpid()));
    fs::create_directories(home_ / "bin");
    profile_ = home_ / ".config/chromium";
    xvfb_.emplace(ChildProcess::spawn("Xvfb", {"-displayfd", "2", "-screen", "0", "1280x800x24", "-nolisten", "tcp"},
                                      {Stream::Discarded, Stream::Discarded, Stream::Piped}));
    UniqueFd display_fd = xvfb_->take_error();
    std::string display;
    char c = 0;
    while (::read(display_fd.get(), &c, 1) == 1 && c != '\n') display += c;
    ::setenv("DISPLAY", (":" + display).c_str(), 1);
    ::setenv("HOME", home_.c_str(), 1);
    ::unsetenv("XDG_CONFIG_HOME");
    // Chromium refuses to run as root inside its sandbox; a test machine runs as root.
    if (::getuid() == 0) {
      std::ofstream(home_ / "bin/chromium") << "#!/bin/sh\nexec /usr/bin/chromium --no-sandbox \"$@\"\n";
      fs::permissions(home_ / "bin/chromium", fs::perms::owner_all);
      ::setenv("PATH", (home_.string() + "/bin:" + std::getenv("PATH")).c_str(), 1);
    }
  }

  void TearDown() override {
    if (pid_t pid = browser_holding_profile(profile_)) ::kill(pid, SIGTERM);
    for (int i = 0; i < 100 && browser_holding_profile(profile_) != 0; ++i) std::this_thread::sleep_for(100ms);
    xvfb_.reset();
    fs::remove_all(home_);
  }

  fs::path home_;
  fs::path profile_;
  std::optional<ChildProcess> xvfb_;
};

TEST_F(ChromiumRelaunch, QuitsTheRunningBrowserAndStartsItWithTheSwitches) {
  ChildProcess first = ChildProcess::spawn(
      "chromium",
      {"--user-data-dir=" + profile_.string(), "--no-first-run", "--no-default-browser-check", "about:blank"}, {});
  const pid_t running = wait_for_lock_holder(profile_, 0);
  ASSERT_EQ(running, first.pid()) << "the profile lock names the browser's main process";

  auto started = std::chrono::steady_clock::now();
  const pid_t relaunched = relaunch_browser(RelaunchPlan::from_environment());
  EXPECT_GE(std::chrono::steady_clock::now() - started, 1800ms);

  std::optional<int> ended;
  for (int i = 0; i < 100 && !(ended = first.try_wait()); ++i) std::this_thread::sleep_for(100ms);
  EXPECT_TRUE(ended) << "the first browser quit";
  ASSERT_EQ(wait_for_lock_holder(profile_, running), relaunched) << "the new browser took the same profile";

  std::vector<std::string> args = command_line(relaunched);
  auto at = args.begin();
  for (const std::string& flag : antithrottle_switches) {
    at = std::find(at, args.end(), flag);
    EXPECT_NE(at, args.end()) << flag << " in order, in: " << testing::PrintToString(command_line(relaunched));
  }
}

TEST(RelaunchBrowser, ReportsOnlyAFailureToStart) {
  RelaunchPlan plan{{}, {"/nonexistent/google-chrome", "/nonexistent/chromium"}, 0ms};
  try {
    relaunch_browser(plan);
    FAIL() << "no browser could be started";
  } catch (const CommandError& error) {
    EXPECT_EQ(std::string(error.what()), "重启 Chrome 失败：No such file or directory");
  }
}

}  // namespace
}  // namespace gscope
