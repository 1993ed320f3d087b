// A process-wide place for at most one running capture, guarded by its own lock, held for
// the whole of a start or stop so that two starts never interleave. An operation that breaks
// off with a fault (anything but its own error text) leaves the slot's state unknown: the
// slot then refuses every later start and stop with its "poisoned" text.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "command.hpp"

namespace gscope::capture {

template <typename Capture>
class CaptureSlot {
 public:
  explicit CaptureSlot(std::string poisoned_text) : poisoned_text_(std::move(poisoned_text)) {}

  // Runs `operation(std::unique_ptr<Capture>&)` under the lock and returns its result.
  template <typename Operation>
  auto with(Operation&& operation) {
    std::lock_guard lock(mutex_);
    if (poisoned_) throw CommandError(poisoned_text_);
    try {
      return operation(current_);
    } catch (const CommandError&) {
      throw;
    } catch (...) {
      poisoned_ = true;
      throw;
    }
  }

  // Ends whatever runs, poisoned or not: the main window is closing.
  void release() noexcept {
    std::lock_guard lock(mutex_);
    current_.reset();
  }

 private:
  std::mutex mutex_;
  bool poisoned_ = false;
  std::string poisoned_text_;
  std::unique_ptr<Capture> current_;
};

}  // namespace gscope::capture
