#include "command_table.hpp"

#include "app_restart.hpp"
#include "capture_commands.hpp"
#include "endpoints.hpp"
#include "install_location.hpp"
#include "model_gateway.hpp"
#include "platform_proxy.hpp"

namespace gscope {
namespace {

// A command whose feature this version of the host does not carry yet. Its arguments are
// still checked, so callers see the same refusals as they will once it lands.
CommandSpec not_yet_available(std::string name, std::vector<ArgSpec> args, Execution execution) {
  std::string text = name + ": not available in this version of the host";
  return {std::move(name), std::move(args), execution, [text](const json&) -> json { throw CommandError(text); }};
}

constexpr auto Text = ArgType::Text;
constexpr auto U32 = ArgType::UnsignedInt32;
constexpr auto Inline = Execution::Inline;
constexpr auto Background = Execution::Background;

}  // namespace

CommandRegistry build_command_registry(ShellControl& shell, CredentialStore& credentials) {
  CommandRegistry registry;
  registry.add(api_request_command());
  registry.add(upload_avatar_command());
  for (CommandSpec& command : credential_commands(credentials)) registry.add(std::move(command));
  for (CommandSpec& command : model_commands(credentials)) registry.add(std::move(command));
  for (CommandSpec& command : capture_commands(shell)) registry.add(std::move(command));
  registry.add(not_yet_available("local_push_start", {{"target", Text}, {"width", U32}, {"height", U32}, {"fps", U32}},
                                 Background));
  registry.add(not_yet_available("local_push_stop", {}, Inline));
  registry.add(not_yet_available("local_push_status", {}, Inline));
  registry.add(not_yet_available("relaunch_chrome_antithrottle", {}, Inline));
  registry.add(get_endpoints_command());
  registry.add(app_install_warning_command());
  registry.add(app_restart_command(shell));
  return registry;
}

}  // namespace gscope
