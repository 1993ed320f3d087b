// A started program and the promise that it is reaped: dropping the handle of a live child
// kills it and waits for it, so no push ever leaves a zombie or an orphaned encoder behind.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "unique_fd.hpp"

namespace gscope::localpush {

// Where each of the child's standard streams goes.
enum class Stream { Piped, Discarded };

struct ChildStdio {
  Stream input = Stream::Discarded;
  Stream output = Stream::Discarded;
  Stream error = Stream::Discarded;
};

class ChildProcess {
 public:
  // Starts `program` (looked up on PATH when it has no '/') with `args` after its name.
  // Throws std::system_error when it cannot be started.
  static ChildProcess spawn(const std::string& program, const std::vector<std::string>& args, ChildStdio stdio);

  ChildProcess(ChildProcess&& other) noexcept;
  ChildProcess& operator=(ChildProcess&&) = delete;
  ChildProcess(const ChildProcess&) = delete;
  ~ChildProcess();

  pid_t pid() const { return pid_; }
  // The parent's ends of the piped streams; empty when not piped or already taken.
  UniqueFd take_input() { return std::move(input_); }
  UniqueFd take_error() { return std::move(error_); }

  // SIGKILL unless the child has been reaped already (its pid may be someone else's then).
  void kill();
  // The exit code once the child has ended (-1 when a signal ended it), without waiting.
  // Throws std::system_error when the state cannot be asked.
  std::optional<int> try_wait();
  // Waits for the end and reaps.
  int wait();

 private:
  explicit ChildProcess(pid_t pid) : pid_(pid) {}
  std::optional<int> reap(int options);

  pid_t pid_ = -1;
  std::optional<int> exit_code_;
  UniqueFd input_;
  UniqueFd error_;
};

}  // namespace gscope::localpush
