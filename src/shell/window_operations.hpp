// The one table of shell operations the page may ask for (windows, events between windows,
// process, opener), read and checked here for both shells. Each shell supplies only the
// primitive actions of a WindowBackend, so the two can no longer drift apart on what an
// operation means.
//
// Rules both shells share:
// - a label must be `main`, `widget` or `radar`; any other label, an empty one included,
//   is refused, and so is an event target that is not one of them (a missing or null
//   target means every window);
// - an operation on a window that is not open does nothing and succeeds (it has gone);
// - an operation that is not in the table is refused, whatever its prefix;
// - closing `main` runs the registered stop steps, closes `widget` and `radar` and exits 0.
#pragma once

#include <string>
#include <string_view>

#include "bridge_router.hpp"
#include "shutdown_steps.hpp"
#include "window_backend.hpp"

namespace gscope {

class WindowOperations final : public ShellOperations {
 public:
  WindowOperations(WindowBackend& backend, ShutdownSteps& shutdown_steps)
      : backend_(backend), shutdown_steps_(shutdown_steps) {}

  json perform(std::string_view operation, const json& args, std::string_view from) override;

  // The user or the page asked to close the window `label`. Closing `main` ends the
  // application, after the stop steps and the helper windows.
  void close_requested(const std::string& label);

 private:
  bool is_open(const std::string& label) const;
  json emit(const json& args);
  json create(const json& args);
  json on_open_window(std::string_view operation, const json& args);

  WindowBackend& backend_;
  ShutdownSteps& shutdown_steps_;
};

}  // namespace gscope
