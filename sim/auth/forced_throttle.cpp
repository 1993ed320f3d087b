/*
 * Keeps a countdown per path: arm sets or clears one, and take spends one request of it and
 * returns its wait, erasing the plan once the count reaches zero so the path passes again.
 */
#include "auth/forced_throttle.hpp"

namespace gscope::standin {

void forced_throttle::arm(std::string path, unsigned count, hint wait) {
  if (count == 0) {
    plans_.erase(path);
    return;
  }
  plans_[std::move(path)] = plan{count, wait};
}

std::optional<forced_throttle::hint> forced_throttle::take(std::string_view path) {
  auto found = plans_.find(path);
  if (found == plans_.end()) return std::nullopt;
  hint wait = found->second.wait;
  if (--found->second.left == 0) plans_.erase(found);
  return wait;
}

}  // namespace gscope::standin
