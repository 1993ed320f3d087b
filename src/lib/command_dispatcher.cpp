/*
 * Resolves a command by name and checks its arguments, then runs its handler inline or posts it to
 * one of two pools. A refusal, a result or a thrown error each become exactly one CommandOutcome
 * passed to the reply.
 */
#include "command_dispatcher.hpp"

#include <boost/asio/post.hpp>

namespace gscope {

CommandOutcome run_handler(const CommandHandler& handler, const json& args) {
  try {
    return {true, handler(args), {}};
  } catch (const CommandError& e) {
    return {false, nullptr, e.text()};
  } catch (const std::exception& e) {
    // A fault inside a handler must still reach the page as a text, never end the host.
    return {false, nullptr, std::string("internal error: ") + e.what()};
  }
}

void CommandDispatcher::dispatch(std::string_view name, const json& args, CommandReply reply) const {
  const CommandSpec* spec = nullptr;
  try {
    spec = &registry_.resolve(name, args);
  } catch (const CommandError& e) {
    // A refusal is answered at once on the caller's thread, before any handler or pool is
    // involved.
    reply({false, nullptr, e.text()});
    return;
  }
  if (spec->execution == Execution::Inline) {
    reply(run_handler(spec->handler, args));
    return;
  }
  auto& pool = spec->execution == Execution::Long ? *long_calls_ : pool_;
  boost::asio::post(pool,
                    [handler = spec->handler, args, reply = std::move(reply)] { reply(run_handler(handler, args)); });
}

}  // namespace gscope
