#include "process_tree.hpp"

#include <fstream>
#include <string>

namespace gscope::capture {
namespace {

// The parent from /proc/PID/stat; the command name in parentheses may hold spaces and
// parentheses itself, so the fields are read after the last ')'.
pid_t parent_of(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return 0;
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos || close + 4 >= line.size()) return 0;
  try {
    return static_cast<pid_t>(std::stol(line.substr(close + 4)));  // skip ") S "
  } catch (const std::exception&) {
    return 0;
  }
}

}  // namespace

bool in_process_tree(pid_t candidate, pid_t root) {
  if (root <= 0) return false;
  // A bounded walk: process trees are shallow, and a loop must never hang the sound thread.
  for (int depth = 0; depth < 64 && candidate > 1; ++depth) {
    if (candidate == root) return true;
    candidate = parent_of(candidate);
  }
  return candidate == root;
}

}  // namespace gscope::capture
