// Restarting the application: start the executable again, then end this process.
#pragma once

#include <filesystem>
#include <optional>

#include "command.hpp"
#include "shell_control.hpp"

namespace gscope {

// Starts the executable anew with no arguments, not waiting for it, then asks the shell
// to exit with code 0 whether or not the start worked.
void restart_application(ShellControl& shell);

// The same with the program to start given (nothing: the path could not be determined).
// The single instance is given up before the start, so that the successor does not hand
// over to this process.
void restart_application(ShellControl& shell, const std::optional<std::filesystem::path>& program);

CommandSpec app_restart_command(ShellControl& shell);

}  // namespace gscope
