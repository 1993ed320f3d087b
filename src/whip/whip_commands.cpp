/*
 * Builds the command table entries for the WHIP push. One shared WhipPush is created per call, its
 * status records are forwarded to the shell as events under a fixed name, and its stop is
 * registered as a shutdown step. Start turns the argument fields into a request and runs in the
 * background, as does stop, while status runs inline and returns the held record or null.
 */
#include "whip_commands.hpp"

#include <memory>

#include "whip_push.hpp"

namespace gscope {
namespace {

constexpr const char* status_event = "whip://status";

// A missing key and an explicit JSON null both count as absent.
std::optional<std::string> optional_text(const json& args, const char* key) {
  if (!args.contains(key) || args[key].is_null()) return std::nullopt;
  return args[key].get<std::string>();
}

}  // namespace

std::vector<CommandSpec> whip_push_commands(ShellControl& shell) {
  // The emit lambda holds the shell by reference, so the shell must outlive every holder of the
  // push.
  auto push = std::make_shared<whip::WhipPush>(whip::WhipPushSettings{
      shell.page_origins(), [&shell](const json& status) { shell.emit(status_event, status); }, &shared_http_client()});
  // The push is shared by this shutdown step and by each command's lambda, so it lives until the
  // last of them is released.
  shell.shutdown_steps().add("whip push", [push] { push->stop(); });
  constexpr auto U32 = ArgType::UnsignedInt32;
  return {
      {"whip_push_start",
       {{"whipUrl", ArgType::Text},
        {"bearer", ArgType::OptionalText},
        {"iceServer", ArgType::OptionalText},
        {"width", U32},
        {"height", U32},
        {"fps", U32}},
       Execution::Background,
       [push](const json& args) -> json {
         // The ICE server stays a JSON string or null here; WhipPush parses a string into a record
         // itself.
         std::optional<std::string> ice = optional_text(args, "iceServer");
         return push->start({args.at("whipUrl").get<std::string>(), optional_text(args, "bearer"),
                             ice ? json(*ice) : json(nullptr), args.at("width").get<std::uint32_t>(),
                             args.at("height").get<std::uint32_t>(), args.at("fps").get<std::uint32_t>()});
       }},
      {"whip_push_stop",
       {},
       Execution::Background,
       [push](const json&) -> json {
         push->stop();
         return nullptr;
       }},
      {"whip_push_status", {}, Execution::Inline, [push](const json&) -> json { return push->status(); }},
  };
}

}  // namespace gscope
