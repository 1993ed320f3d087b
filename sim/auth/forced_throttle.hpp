#pragma once
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gscope::standin {

// Refusals that tests arrange in advance: the next N requests of one path answer 429, so that
// a client's cool-down can be shown without spending a real budget.
class forced_throttle {
 public:
  // The wait that the refusal names; nothing means a 429 without any hint.
  using hint = std::optional<std::chrono::seconds>;

  void arm(std::string path, unsigned count, hint wait);

  // Counts one request of the path; the hint to refuse it with, or nothing to let it through.
  std::optional<hint> take(std::string_view path);

 private:
  struct plan {
    unsigned left = 0;
    hint wait;
  };
  std::map<std::string, plan, std::less<>> plans_;
};

}  // namespace gscope::standin
