// Carries one message from a window to its destination: a command to the dispatcher, a
// window or application operation to the shell.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "command_dispatcher.hpp"

namespace gscope {

class ShellOperations {
 public:
  virtual ~ShellOperations() = default;

  // Carries out a shell operation asked by the window labelled `from`, on the event
  // thread. Throws CommandError with the text the page is to see.
  virtual json perform(std::string_view operation, const json& args, std::string_view from) = 0;

  // Starts an operation whose answer comes later (the updater's downloads and checks) and
  // returns true, `done` then being called once from any thread; false when `operation` is
  // one that perform answers at once. Throws CommandError when it refuses to start.
  virtual bool start_deferred(std::string_view, const json&, std::string_view, CommandReply&) { return false; }
};

class BridgeRouter {
 public:
  BridgeRouter(const CommandDispatcher& commands, ShellOperations& shell) : commands_(commands), shell_(shell) {}

  // Handles one message text from the window `from`. `send` receives the reply text exactly
  // once: at once for everything but background commands, whose reply comes from a pool
  // thread.
  void handle(std::string_view text, std::string_view from, std::function<void(std::string)> send) const;

 private:
  const CommandDispatcher& commands_;
  ShellOperations& shell_;
};

}  // namespace gscope
