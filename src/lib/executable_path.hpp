// The path of the running program, as the kernel reports it.
#pragma once

#include <filesystem>
#include <optional>

namespace gscope {

std::optional<std::filesystem::path> executable_path();

}  // namespace gscope
