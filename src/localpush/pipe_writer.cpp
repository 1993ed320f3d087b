/*
 * Keeps a pipe whose reader died from raising a process-ending SIGPIPE. SigpipeBlock masks the
 * signal for one thread and restores the earlier mask, and write_all loops until every byte is
 * written. Pending SIGPIPEs are taken back with a zero-timeout wait, so none fires once unblocked.
 */
#include "pipe_writer.hpp"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace gscope::localpush {
namespace {

sigset_t sigpipe_only() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGPIPE);
  return set;
}

// Takes a pending SIGPIPE of this thread back, so that it does not fire once unblocked.
void discard_pending_sigpipe() {
  sigset_t set = sigpipe_only();
  timespec now{0, 0};
  // A zero timeout makes sigtimedwait return at once, so this drains every pending SIGPIPE and
  // stops when none is left.
  while (sigtimedwait(&set, nullptr, &now) == SIGPIPE) {
  }
}

}  // namespace

SigpipeBlock::SigpipeBlock() {
  sigset_t set = sigpipe_only();
  pthread_sigmask(SIG_BLOCK, &set, &previous_);
}

SigpipeBlock::~SigpipeBlock() {
  discard_pending_sigpipe();
  pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

std::error_code write_all(int fd, const void* data, std::size_t size, const std::function<void()>& while_full) {
  const char* next = static_cast<const char*>(data);
  while (size > 0) {
    ssize_t written = ::write(fd, next, size);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd ready{fd, POLLOUT, 0};
      // poll returns 0 only when the 20 ms run out, so while_full runs only while the pipe stays
      // full.
      if (::poll(&ready, 1, 20) == 0 && while_full) while_full();
      continue;
    }
    if (written < 0) {
      int error = errno;
      if (error == EPIPE) discard_pending_sigpipe();
      return {error, std::generic_category()};
    }
    if (written == 0) return std::make_error_code(std::errc::io_error);
    next += written;
    size -= static_cast<std::size_t>(written);
  }
  return {};
}

}  // namespace gscope::localpush
