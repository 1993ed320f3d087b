#pragma once
#include <string>
#include <string_view>

namespace gscope::standin {

// Codes that people copy by hand (activation and invitation codes) use capital letters and
// digits without the look-alikes 0/O and 1/I, and are read without regard to letter case.
inline constexpr std::string_view readable_code_alphabet = "ABCDEFGHJKLMNPQRSTUVWXYZ23456789";

std::string new_readable_code(std::size_t length);
// The typed code trimmed and upper-cased, as it was issued.
std::string normalise_readable_code(std::string_view typed);

}  // namespace gscope::standin
