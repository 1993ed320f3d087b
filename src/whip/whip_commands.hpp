// The WHIP push's commands for the command table: start, status and stop.
#pragma once

#include <vector>

#include "command.hpp"
#include "shell_control.hpp"

namespace gscope {

std::vector<CommandSpec> whip_push_commands(ShellControl& shell);

}  // namespace gscope
