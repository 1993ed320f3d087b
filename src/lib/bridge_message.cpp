#include "bridge_message.hpp"

namespace gscope {
namespace {

std::string serialise(const json& value) {
  // Handlers may pass on bytes from outside; never let a bad sequence abort a reply.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool is_usable_id(const json& id) { return id.is_number_integer() || id.is_string(); }

}  // namespace

BridgeMessage read_bridge_message(std::string_view text) {
  if (text.size() > max_bridge_message_bytes) {
    return MalformedMessage{nullptr, "bridge message too large: " + std::to_string(text.size()) + " bytes"};
  }
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return MalformedMessage{nullptr, "malformed bridge message: not JSON"};
  if (!message.is_object()) return MalformedMessage{nullptr, "malformed bridge message: not an object"};

  json id = message.value("id", json());
  if (!is_usable_id(id)) return MalformedMessage{nullptr, "malformed bridge message: missing id"};

  json args = message.value("args", json::object());
  if (!args.is_object()) return MalformedMessage{id, "malformed bridge message: args must be an object"};

  auto command = message.find("cmd");
  if (command != message.end() && command->is_string()) {
    return CommandCall{id, command->get<std::string>(), std::move(args)};
  }
  auto operation = message.find("shell");
  if (operation != message.end() && operation->is_string()) {
    return ShellCall{id, operation->get<std::string>(), std::move(args)};
  }
  return MalformedMessage{id, "malformed bridge message: neither cmd nor shell"};
}

std::string reply_text(const json& id, const CommandOutcome& outcome) {
  json reply{{"id", id}, {"ok", outcome.ok}};
  if (outcome.ok) {
    reply["value"] = outcome.value;
  } else {
    reply["error"] = outcome.error;
  }
  return serialise(reply);
}

std::string event_text(std::string_view event, const json& payload) {
  return serialise(json{{"event", event}, {"payload", payload}});
}

}  // namespace gscope
