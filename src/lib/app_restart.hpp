// Restarting the application: start the executable again, then end this process.
#pragma once

#include "command.hpp"
#include "shell_control.hpp"

namespace gscope {

// Starts the executable anew with no arguments, not waiting for it, then asks the shell
// to exit with code 0 whether or not the start worked.
void restart_application(ShellControl& shell);

CommandSpec app_restart_command(ShellControl& shell);

}  // namespace gscope
