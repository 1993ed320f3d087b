#include "executable_path.hpp"

#include <string>
#include <system_error>

namespace gscope {

std::optional<std::filesystem::path> executable_path() {
  std::error_code error;
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  // Once an update has been renamed over the running program, the kernel names the old file
  // "{path} (deleted)"; the program to start or replace is the one now at {path}.
  constexpr std::string_view deleted = " (deleted)";
  std::string text = path.native();
  if (text.ends_with(deleted)) {
    std::filesystem::path current = text.substr(0, text.size() - deleted.size());
    if (std::filesystem::exists(current, error)) return current;
  }
  return path;
}

}  // namespace gscope
