#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace gscope::standin {

// A header value of the form  token; name=value; name="quoted value"  as used by
// Content-Type and Content-Disposition. The leading token and parameter names are lower-cased.
struct header_value {
  std::string token;
  std::vector<std::pair<std::string, std::string>> parameters;

  std::optional<std::string> parameter(std::string_view name) const;
};

// Nothing when a quoted string is not closed or a parameter has no name.
std::optional<header_value> parse_header_value(std::string_view text);

}  // namespace gscope::standin
