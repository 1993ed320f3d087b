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
// - closing `main` runs the registered stop steps, closes `widget` and `radar` and exits 0;
// - the updater's check, download-and-install and policy read answer later, from the
//   updater's threads; without an updater they are refused.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bridge_router.hpp"
#include "shutdown_steps.hpp"
#include "updater.hpp"
#include "window_backend.hpp"

namespace gscope {

class WindowOperations final : public ShellOperations {
 public:
  WindowOperations(WindowBackend& backend, ShutdownSteps& shutdown_steps, update::Updater* updater = nullptr)
      : backend_(backend), shutdown_steps_(shutdown_steps), updater_(updater) {}

  json perform(std::string_view operation, const json& args, std::string_view from) override;
  bool start_deferred(std::string_view operation, const json& args, std::string_view from, CommandReply& done) override;

  // The user or the page asked to close the window `label`. Closing `main` ends the
  // application, after the stop steps and the helper windows.
  void close_requested(const std::string& label);

 private:
  using Operation = json (WindowOperations::*)(const json& args);
  using DeferredOperation = void (WindowOperations::*)(const json& args, CommandReply& done);
  struct Entry {
    std::string_view name;
    Operation run;                      // answered at once, or
    DeferredOperation start = nullptr;  // answered later
  };
  // Every operation the page may ask for; anything else is refused.
  static const Entry table_[];

  json emit(const json& args);
  json create(const json& args);
  json exists(const json& args);
  json focus(const json& args);
  json unminimize(const json& args);
  json close(const json& args);
  json set_title(const json& args);
  json set_always_on_top(const json& args);
  json exit(const json& args);
  json restart(const json& args);
  json version(const json& args);
  json open_url(const json& args);
  json updater_close(const json& args);
  void updater_check(const json& args, CommandReply& done);
  void updater_install(const json& args, CommandReply& done);
  void updater_policy(const json& args, CommandReply& done);
  update::Updater& updater() const;

  bool is_open(const std::string& label) const;
  // The window the operation names, or nothing when it is not open (it has gone already).
  std::optional<std::string> open_window(const json& args) const;

  WindowBackend& backend_;
  ShutdownSteps& shutdown_steps_;
  update::Updater* updater_;
};

}  // namespace gscope
