#include "local_push_commands.hpp"

#include <memory>

#include "local_push.hpp"

namespace gscope {
namespace {

// ffmpeg takes an argument that begins with '-' for an option, so such a target would
// change what it runs. The page refuses it too; the host must not rely on that.
const std::string& checked_push_target(const json& args) {
  const std::string& target = args.at("target").get_ref<const std::string&>();
  if (target.starts_with('-')) throw CommandError("推流地址不能以“-”开头");
  return target;
}

}  // namespace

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
         return push->start({checked_push_target(args), args.at("width").get<std::uint32_t>(),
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
