// The server's Retry-After hint, as the page's cool-down logic understands it.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace gscope {

// Whole seconds when the raw header value is a plain number: visible ASCII only (a value with
// other bytes counts as absent), surrounding white space ignored, one leading "+" allowed,
// then decimal digits that fit 64 bits. Dates, fractions and signs other than "+" give nothing.
std::optional<std::uint64_t> parse_retry_after(std::string_view value);

}  // namespace gscope
