// Feeds arbitrary texts to the bridge message reader and back out through the replies.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "bridge_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gscope;
  BridgeMessage message = read_bridge_message(std::string_view(reinterpret_cast<const char*>(data), size));
  if (auto* bad = std::get_if<MalformedMessage>(&message)) {
    (void)reply_text(bad->id, {false, nullptr, bad->error});
  } else if (auto* call = std::get_if<CommandCall>(&message)) {
    (void)reply_text(call->id, {true, call->args, {}});
  }
  return 0;
}
