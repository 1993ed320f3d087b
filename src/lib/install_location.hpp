// The warning shown when the application runs from a place where a screen-recording grant
// cannot stick (a mounted image, a download folder, a translocated copy).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "command.hpp"

namespace gscope {

std::optional<std::string> install_warning_for(std::string_view executable_path);

CommandSpec app_install_warning_command();

}  // namespace gscope
