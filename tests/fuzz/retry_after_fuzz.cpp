// The Retry-After reader takes any header bytes a server sends.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "retry_after.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view value(reinterpret_cast<const char*>(data), size);
  if (auto seconds = gscope::parse_retry_after(value)) {
    // Whatever it accepts must contain the digits it read.
    if (value.find_first_of("0123456789") == std::string_view::npos) std::abort();
  }
  return 0;
}
