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
    CommandOutcome outcome =
        run_handler([&](const json& args) { return shell_.perform(call->operation, args, from); }, call->args);
    send(reply_text(call->id, outcome));
  } else {
    const auto& bad = std::get<MalformedMessage>(message);
    send(reply_text(bad.id, {false, nullptr, bad.error}));
  }
}

}  // namespace gscope
