// Runs resolved commands: inline ones at once on the caller's (event) thread, background
// ones as tasks on the thread pool. Every call ends in exactly one reply.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include <boost/asio/thread_pool.hpp>

#include "command_registry.hpp"

namespace gscope {

struct CommandOutcome {
  bool ok = false;
  json value;         // the result when ok
  std::string error;  // the error text otherwise
};

// Called on the event thread for inline commands and refusals, on a pool thread for
// background commands; the shell marshals to its loop where it must.
using CommandReply = std::function<void(CommandOutcome)>;

class CommandDispatcher {
 public:
  CommandDispatcher(const CommandRegistry& registry, boost::asio::thread_pool& pool)
      : registry_(registry), pool_(pool) {}

  void dispatch(std::string_view name, const json& args, CommandReply reply) const;

 private:
  const CommandRegistry& registry_;
  boost::asio::thread_pool& pool_;
};

// Runs a handler and turns what it throws into an outcome; never throws itself.
CommandOutcome run_handler(const CommandHandler& handler, const json& args);

}  // namespace gscope
