// Writing frames into the encoder's standard input. A dead encoder must show up as a failed
// write, never as a SIGPIPE that ends the whole host, so the thread that writes blocks the
// signal and every write's result is checked to the last byte.
#pragma once

#include <csignal>
#include <cstddef>
#include <functional>
#include <system_error>

namespace gscope::localpush {

// Blocks SIGPIPE for the calling thread while it lives. A SIGPIPE raised by a write of this
// thread then stays pending instead of killing the process; write_all takes it back.
class SigpipeBlock {
 public:
  SigpipeBlock();
  ~SigpipeBlock();
  SigpipeBlock(const SigpipeBlock&) = delete;
  SigpipeBlock& operator=(const SigpipeBlock&) = delete;

 private:
  sigset_t previous_;
};

// Writes all `size` bytes, waiting while the pipe is full (that is the back-pressure on the
// page). A closed reader gives broken_pipe; a write of zero bytes counts as a failure.
// Call it only on a thread holding a SigpipeBlock. On a non-blocking descriptor `while_full`
// runs every 20 ms the pipe stays full, so the writer can do what the reader waits for.
std::error_code write_all(int fd, const void* data, std::size_t size, const std::function<void()>& while_full = {});

}  // namespace gscope::localpush
