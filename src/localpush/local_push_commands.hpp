// The three push commands of the bridge, sharing one process-wide push slot whose stop
// also runs when the main window closes.
#pragma once

#include <vector>

#include "command.hpp"
#include "shell_control.hpp"

namespace gscope {

std::vector<CommandSpec> local_push_commands(ShellControl& shell);

}  // namespace gscope
