// The 22 commands of the host, registered from the modules that own them.
#pragma once

#include "command_registry.hpp"
#include "shell_control.hpp"

namespace gscope {

CommandRegistry build_command_registry(ShellControl& shell);

}  // namespace gscope
