/*
 * Assembles the host's registry from the modules that own each command. Commands are added in a
 * fixed order, and one added later under a name already present replaces the earlier one. Handlers
 * keep references to the shell and credential store, which is why both must outlive the registry.
 */
#include "command_table.hpp"

#include "app_restart.hpp"
#include "browser_relaunch.hpp"
#include "capture_commands.hpp"
#include "endpoints.hpp"
#include "install_location.hpp"
#include "local_push_commands.hpp"
#include "model_gateway.hpp"
#include "platform_proxy.hpp"
#include "whip_commands.hpp"

namespace gscope {

CommandRegistry build_command_registry(ShellControl& shell, CredentialStore& credentials) {
  CommandRegistry registry;
  registry.add(api_request_command());
  registry.add(upload_avatar_command());
  // Each module returns its commands by value, so they are moved into the registry instead of
  // copied.
  for (CommandSpec& command : credential_commands(credentials)) registry.add(std::move(command));
  for (CommandSpec& command : model_commands(credentials)) registry.add(std::move(command));
  for (CommandSpec& command : capture_commands(shell)) registry.add(std::move(command));
  for (CommandSpec& command : local_push_commands(shell)) registry.add(std::move(command));
  for (CommandSpec& command : whip_push_commands(shell)) registry.add(std::move(command));
  registry.add(relaunch_chrome_antithrottle_command());
  registry.add(get_endpoints_command());
  registry.add(app_install_warning_command());
  registry.add(app_restart_command(shell));
  return registry;
}

}  // namespace gscope
