#include "child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

extern char** environ;

namespace gscope::localpush {
namespace {

struct Pipe {
  UniqueFd read;
  UniqueFd write;
};

Pipe make_pipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category());
  return {UniqueFd(fds[0]), UniqueFd(fds[1])};
}

// posix_spawn's attribute and file-action objects, released however the start ends.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

int exit_code(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

}  // namespace

ChildProcess ChildProcess::spawn(const std::string& program, const std::vector<std::string>& args, ChildStdio stdio) {
  SpawnSetup setup;
  // The child starts with default signal handling and an empty mask whatever thread starts
  // it: the push server thread blocks SIGPIPE, and a child must not inherit that.
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  posix_spawnattr_setsigdefault(&setup.attributes, &all);
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  std::optional<Pipe> input;
  std::optional<Pipe> error;
  if (stdio.input == Stream::Piped) {
    input = make_pipe();
    posix_spawn_file_actions_adddup2(&setup.actions, input->read.get(), 0);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
  }
  // Standard output is never read by the host.
  posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
  if (stdio.error == Stream::Piped) {
    error = make_pipe();
    posix_spawn_file_actions_adddup2(&setup.actions, error->write.get(), 2);
  } else {
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
  }

  // Nothing else of the host's leaks in: a listener held open by the encoder would keep
  // accepting after the push closed it.
  posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);

  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  pid_t pid = -1;
  int result = ::posix_spawnp(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (result != 0) throw std::system_error(result, std::generic_category());

  ChildProcess child(pid);
  if (input) child.input_ = std::move(input->write);
  if (error) child.error_ = std::move(error->read);
  return child;
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, -1)),
      exit_code_(other.exit_code_),
      input_(std::move(other.input_)),
      error_(std::move(other.error_)) {}

ChildProcess::~ChildProcess() {
  if (pid_ < 0) return;
  input_.reset();
  error_.reset();
  kill();
  try {
    wait();
  } catch (const std::system_error&) {
    // Nothing left to reap.
  }
}

void ChildProcess::kill() {
  if (pid_ > 0 && !exit_code_) ::kill(pid_, SIGKILL);
}

std::optional<int> ChildProcess::reap(int options) {
  if (exit_code_) return exit_code_;
  int status = 0;
  for (;;) {
    pid_t result = ::waitpid(pid_, &status, options);
    if (result == pid_) return exit_code_ = exit_code(status);
    if (result == 0) return std::nullopt;
    if (errno != EINTR) throw std::system_error(errno, std::generic_category());
  }
}

std::optional<int> ChildProcess::try_wait() { return reap(WNOHANG); }

int ChildProcess::wait() { return *reap(0); }

}  // namespace gscope::localpush
