// The 22 commands of the host, registered from the modules that own them.
#pragma once

#include "command_registry.hpp"
#include "credential_store.hpp"
#include "shell_control.hpp"

namespace gscope {

// `shell` and `credentials` must outlive the registry.
CommandRegistry build_command_registry(ShellControl& shell, CredentialStore& credentials);

}  // namespace gscope
