/*
 * Builds the shell's capture commands. All of them run inline on one shared CaptureService, whose
 * events are forwarded to shell.emit.
 */
#include "capture_commands.hpp"

#include <memory>

#include "capture_service.hpp"

namespace gscope {

std::vector<CommandSpec> capture_commands(ShellControl& shell) {
  auto service = std::make_shared<capture::CaptureService>(
      [&shell](std::string_view event, const json& payload) { shell.emit(event, payload); });
  // The shutdown step shares ownership of the service, so it can release every capture at shutdown
  // even after the command list is gone.
  shell.shutdown_steps().add("capture", [service] { service->release_all(); });
  constexpr auto U32 = ArgType::UnsignedInt32;
  constexpr auto Inline = Execution::Inline;
  // at() throws if windowId is missing rather than inserting a default.
  const auto window_id = [](const json& args) { return args.at("windowId").get<std::uint32_t>(); };
  return {
      {"capture_list_windows", {}, Inline, [service](const json&) { return service->list_windows(); }},
      {"capture_permission_recheck", {}, Inline, [service](const json&) { return service->permission_recheck(); }},
      {"capture_start",
       {{"windowId", U32}},
       Inline,
       [service, window_id](const json& args) { return service->start(window_id(args)); }},
      {"capture_stop", {}, Inline, [service](const json&) { return service->stop(); }},
      {"capture_audio_start",
       {{"windowId", U32}},
       Inline,
       [service, window_id](const json& args) { return service->audio_start(window_id(args)); }},
      {"capture_audio_stop", {}, Inline, [service](const json&) { return service->audio_stop(); }},
  };
}

}  // namespace gscope
