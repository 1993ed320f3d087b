// The texts exchanged between page and host: requests in, replies and events out.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <variant>

#include "command.hpp"
#include "command_dispatcher.hpp"

namespace gscope {

// Larger than any legitimate message (an avatar in Base64 is the largest), small enough
// that a hostile page cannot make the host allocate without bound.
inline constexpr std::size_t max_bridge_message_bytes = 16 * 1024 * 1024;

struct CommandCall {
  json id;
  std::string name;
  json args;
};

struct ShellCall {
  json id;
  std::string operation;
  json args;
};

// A message that cannot be carried out; answered with `error` under `id` (null when the
// id itself could not be read).
struct MalformedMessage {
  json id;
  std::string error;
};

using BridgeMessage = std::variant<CommandCall, ShellCall, MalformedMessage>;

BridgeMessage read_bridge_message(std::string_view text);

std::string reply_text(const json& id, const CommandOutcome& outcome);
std::string event_text(std::string_view event, const json& payload);

}  // namespace gscope
