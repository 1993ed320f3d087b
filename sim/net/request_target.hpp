#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gscope::standin {

// A request target split into its path and its decoded query parameters (in the order sent).
struct request_target {
  std::string path;
  std::vector<std::pair<std::string, std::string>> query;

  // The first value of the parameter, if present.
  std::optional<std::string> param(std::string_view name) const;
};

// Decodes %XX escapes; "+" stays "+". Nothing when an escape is malformed.
std::optional<std::string> percent_decode(std::string_view text);

// Nothing when a query name or value has a malformed escape.
std::optional<request_target> parse_target(std::string_view target);

}  // namespace gscope::standin
