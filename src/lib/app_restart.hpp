// Restarting the application: start the executable again, then end this process.
#pragma once

#include "command.hpp"
#include "shell_control.hpp"

namespace gscope {

CommandSpec app_restart_command(ShellControl& shell);

}  // namespace gscope
