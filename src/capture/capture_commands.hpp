// The six capture commands, served by one capture service that lives as long as the command
// table, and the stop step that ends both captures when the main window closes.
#pragma once

#include <vector>

#include "command.hpp"
#include "shell_control.hpp"

namespace gscope {

// Registers the stop step with `shell`, which must outlive the commands.
std::vector<CommandSpec> capture_commands(ShellControl& shell);

}  // namespace gscope
