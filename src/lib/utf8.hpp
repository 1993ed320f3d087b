// UTF-8 checks for texts that come from outside (environment, HTTP bodies, paths).
#pragma once

#include <string>
#include <string_view>

namespace gscope {

bool is_valid_utf8(std::string_view text);

// The text with every invalid sequence replaced by U+FFFD, as a lossy decoder would.
std::string to_utf8_lossy(std::string_view bytes);

}  // namespace gscope
