/*
 * Restarts Chrome or Chromium with the anti-throttle switches. The command builds a plan from the
 * environment and passes it to relaunch_browser. relaunch_browser finds each profile's owning
 * browser through its SingletonLock, sends it SIGTERM, waits the plan's quit_wait, then spawns the
 * first program that starts. The spawned browser is detached from the host's session, standard
 * streams and descriptors, and a thread reaps it when it ends.
 */
#include "browser_relaunch.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "utf8.hpp"

extern char** environ;

namespace gscope {
namespace {

std::string this_host() {
  // The buffer is zeroed and one byte is held back, so the name stays terminated even when
  // gethostname truncates it.
  char name[256] = {};
  ::gethostname(name, sizeof name - 1);
  return name;
}

// Only the file name of the /proc exe target is compared, wherever the browser is installed.
bool is_browser_executable(const std::filesystem::path& exe) {
  std::string name = exe.filename().string();
  return name == "chrome" || name == "chromium" || name == "google-chrome" || name == "chromium-browser";
}

// A started browser belongs to the user's session, not to the host: it gets a session of its
// own and a reaper thread, so it neither dies with the host nor stays a zombie of it.
pid_t spawn_detached(const std::string& program, int& error) {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attributes);
  // The browser's standard streams go to /dev/null and every descriptor from 3 up is closed, so it
  // keeps none of the host's files or sockets open.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  // An empty mask and default handling for all signals keep the browser from inheriting signals
  // the host blocks or ignores.
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& flag : antithrottle_switches) argv.push_back(const_cast<char*>(flag.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // posix_spawnp searches PATH, which lets the plan name programs without a directory; the failure
  // code is handed back through `error`.
  error = ::posix_spawnp(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  if (error != 0) return 0;
  std::thread([pid] {
    // waitpid is retried only when a signal interrupts it; any other failure ends the thread.
    while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return pid;
}

}  // namespace

const std::vector<std::string> antithrottle_switches = {
    "--disable-backgrounding-occluded-windows",
    "--disable-renderer-backgrounding",
    "--disable-background-timer-throttling",
    "--disable-features=CalculateNativeWinOcclusion",
};

RelaunchPlan RelaunchPlan::from_environment() {
  RelaunchPlan plan;
  std::filesystem::path config;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  const char* home = std::getenv("HOME");
  // XDG_CONFIG_HOME is used only when absolute and valid UTF-8, else HOME/.config; with neither,
  // no profile is searched and nothing is asked to quit, but a browser is still started.
  if (xdg != nullptr && xdg[0] == '/' && is_valid_utf8(xdg)) {
    config = xdg;
  } else if (home != nullptr && home[0] != '\0') {
    config = std::filesystem::path(home) / ".config";
  }
  if (!config.empty()) {
    for (const char* name : {"google-chrome", "google-chrome-beta", "google-chrome-unstable", "chromium"}) {
      plan.profiles.push_back(config / name);
    }
  }
  plan.programs = {"google-chrome", "chromium"};
  return plan;
}

pid_t browser_holding_profile(const std::filesystem::path& profile) {
  std::error_code error;
  std::filesystem::path lock = std::filesystem::read_symlink(profile / "SingletonLock", error);
  if (error) return 0;
  const std::string target = lock.string();
  // The last dash splits host from pid, so a host name with dashes works: "my-box-4321" gives host
  // "my-box" and pid 4321.
  const auto dash = target.rfind('-');
  if (dash == std::string::npos || target.substr(0, dash) != this_host()) return 0;
  char* end = nullptr;
  long pid = std::strtol(target.c_str() + dash + 1, &end, 10);
  // Empty or trailing text is refused, as are 0, 1 and negative values, so kill never targets a
  // process group or init.
  if (end == target.c_str() + dash + 1 || *end != '\0' || pid <= 1) return 0;

  const std::filesystem::path proc = "/proc/" + std::to_string(pid);
  struct stat info {};
  // The owner of /proc/<pid> must be this user, so another user's process is left alone.
  if (::stat(proc.c_str(), &info) != 0 || info.st_uid != ::getuid()) return 0;
  std::filesystem::path exe = std::filesystem::read_symlink(proc / "exe", error);
  if (error || !is_browser_executable(exe)) return 0;
  return static_cast<pid_t>(pid);
}

pid_t relaunch_browser(const RelaunchPlan& plan) {
  for (const auto& profile : plan.profiles) {
    // Every profile is checked, so stable, beta and Chromium browsers can all be asked to quit.
    if (pid_t pid = browser_holding_profile(profile)) ::kill(pid, SIGTERM);
  }
  // The wait happens even when no browser was found.
  std::this_thread::sleep_for(plan.quit_wait);
  // ENOENT is what is reported when the program list is empty; otherwise each failed spawn
  // overwrites it, so the error names the last program's failure.
  int error = ENOENT;
  for (const std::string& program : plan.programs) {
    if (pid_t pid = spawn_detached(program, error)) return pid;
  }
  throw CommandError(std::string("重启 Chrome 失败：") + std::strerror(error));
}

CommandSpec relaunch_chrome_antithrottle_command() {
  return {"relaunch_chrome_antithrottle", {}, Execution::Background, [](const json&) -> json {
            relaunch_browser(RelaunchPlan::from_environment());
            return nullptr;
          }};
}

}  // namespace gscope
