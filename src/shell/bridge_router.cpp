/*
 * Decodes one window message and routes it by kind: command calls to the dispatcher, shell calls
 * to the shell, malformed ones straight back with their error; every reply text carries the
 * message's id.
 */
#include "bridge_router.hpp"

#include "bridge_message.hpp"

namespace gscope {

void BridgeRouter::handle(std::string_view text, std::string_view from, std::function<void(std::string)> send) const {
  BridgeMessage message = read_bridge_message(text);
  if (auto* call = std::get_if<CommandCall>(&message)) {
    commands_.dispatch(call->name, call->args, [id = call->id, send = std::move(send)](CommandOutcome outcome) {
      send(reply_text(id, outcome));
    });
  } else if (auto* call = std::get_if<ShellCall>(&message)) {
    CommandReply done = [id = call->id, send](CommandOutcome outcome) { send(reply_text(id, outcome)); };
    bool deferred = false;
    CommandOutcome outcome = run_handler(
        [&](const json& args) -> json {
          deferred = shell_.start_deferred(call->operation, args, from, done);
          return deferred ? json() : shell_.perform(call->operation, args, from);
        },
        call->args);
    // A deferred operation replies later through done, so sending here as well would answer the
    // call twice.
    if (!deferred) send(reply_text(call->id, outcome));
  } else {
    const auto& bad = std::get<MalformedMessage>(message);
    send(reply_text(bad.id, {false, nullptr, bad.error}));
  }
}

}  // namespace gscope
