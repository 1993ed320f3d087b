// What the host's commands may ask of the running shell. The desktop window and browser
// mode each implement it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "command.hpp"
#include "shutdown_steps.hpp"

namespace gscope {

class ShellControl {
 public:
  virtual ~ShellControl() = default;

  // Delivers a host event to every window. Callable from any thread.
  virtual void emit(std::string_view event, const json& payload) = 0;

  // Ends the event loop, then the process with `code`. Callable from any thread.
  virtual void exit(int code) = 0;

  // Gives up the single-instance hand-over so that a freshly started successor does not
  // hand over to this process, which is about to end.
  virtual void release_single_instance() = 0;

  // Why this shell cannot start the program anew, or nothing when it can.
  virtual std::optional<std::string> restart_refusal() const { return std::nullopt; }

  // Where features register what must stop when the main window closes.
  virtual ShutdownSteps& shutdown_steps() = 0;

  // The origins the application's own page is served from, exactly as a browser sends them
  // in an Origin header: the desktop window's scheme unless the shell serves it elsewhere.
  // Loopback servers of the host accept only these.
  virtual std::vector<std::string> page_origins() const { return {"gscope://app"}; }
};

}  // namespace gscope
