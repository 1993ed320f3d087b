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
// Far deeper than any record the page sends, shallow enough that copying and destroying a
// parsed value (both recursive) stays well inside a thread's stack.
inline constexpr std::size_t max_bridge_nesting = 256;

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

// A message that cannot be carried out; answered with `error` under `id`: the top-level id
// read before the message failed, the raw text of an id that is no integer or text, or null
// when there was none.
struct MalformedMessage {
  json id;
  std::string error;
};

using BridgeMessage = std::variant<CommandCall, ShellCall, MalformedMessage>;

BridgeMessage read_bridge_message(std::string_view text);

std::string reply_text(const json& id, const CommandOutcome& outcome);
std::string event_text(std::string_view event, const json& payload);
// Whether `text` is a captured frame's event: the one kind a window that falls behind may
// lose, since the next frame replaces it.
bool is_frame_event_text(std::string_view text);

}  // namespace gscope
