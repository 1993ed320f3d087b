#include "local_push_commands.hpp"

#include <memory>

#include "local_push.hpp"

namespace gscope {

std::vector<CommandSpec> local_push_commands(ShellControl& shell) {
  auto push = std::make_shared<localpush::LocalPush>(
      localpush::LocalPushSettings{shell.page_origins(), &localpush::FfmpegSearch::from_environment});
  shell.shutdown_steps().add("local push", [push] { push->stop(); });
  constexpr auto U32 = ArgType::UnsignedInt32;
  return {
      {"local_push_start",
       {{"target", ArgType::Text}, {"width", U32}, {"height", U32}, {"fps", U32}},
       Execution::Background,
       [push](const json& args) -> json {
         return push->start({args.at("target").get<std::string>(), args.at("width").get<std::uint32_t>(),
                             args.at("height").get<std::uint32_t>(), args.at("fps").get<std::uint32_t>()});
       }},
      {"local_push_stop",
       {},
       Execution::Inline,
       [push](const json&) -> json {
         push->stop();
         return nullptr;
       }},
      {"local_push_status", {}, Execution::Inline, [push](const json&) -> json { return push->status(); }},
  };
}

}  // namespace gscope
