// Runs resolved commands: inline ones at once on the caller's (event) thread, background
// ones as tasks on the thread pool, long ones on a pool the dispatcher keeps for them.
// Every call ends in exactly one reply.
#pragma once

#include <functional>
#include <memory>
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
  // Long calls in flight at once; more wait for one of them to end. Each is bounded by its
  // request's time limit, and the page starts them one per user action.
  static constexpr std::size_t max_long_calls = 16;

  CommandDispatcher(const CommandRegistry& registry, boost::asio::thread_pool& pool)
      : registry_(registry), pool_(pool), long_calls_(std::make_unique<boost::asio::thread_pool>(max_long_calls)) {}

  void dispatch(std::string_view name, const json& args, CommandReply reply) const;

 private:
  const CommandRegistry& registry_;
  boost::asio::thread_pool& pool_;
  std::unique_ptr<boost::asio::thread_pool> long_calls_;
};

// Runs a handler and turns what it throws into an outcome; never throws itself.
CommandOutcome run_handler(const CommandHandler& handler, const json& args);

}  // namespace gscope
