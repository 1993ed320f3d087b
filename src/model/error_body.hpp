// An error reply's body as it goes into an error text: its first characters only, so that a
// long page from a proxy cannot flood the message the page shows.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace gscope {

inline constexpr std::size_t error_body_characters = 300;

// The first `limit` characters (code points, not bytes) of UTF-8 `text`.
std::string first_characters(std::string_view text, std::size_t limit = error_body_characters);

}  // namespace gscope
