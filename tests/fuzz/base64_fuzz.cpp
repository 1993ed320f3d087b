// Decoding arbitrary text never crashes, and what decodes encodes back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "base64.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto decoded = gscope::base64_decode(text);
  if (auto* bytes = std::get_if<std::string>(&decoded)) {
    if (gscope::base64_encode(*bytes) != text) std::abort();
  }
  std::string encoded = gscope::base64_encode(text);
  auto round_trip = gscope::base64_decode(encoded);
  auto* back = std::get_if<std::string>(&round_trip);
  if (!back || *back != text) std::abort();
  return 0;
}
