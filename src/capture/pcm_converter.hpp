// Sound as the page takes it: interleaved stereo, signed 16-bit little-endian, left then
// right. Whatever the sound server delivers (one interleaved buffer or one buffer per channel,
// float or integer, 16 or 32 bits, either byte order) is read here into that one form, so
// the page never needs to know.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace gscope::capture {

struct PcmFormat {
  bool is_float = false;
  bool big_endian = false;
  std::uint32_t bits_per_channel = 0;  // 0: 32 for float, 16 otherwise

  // From a format's flag word: bit 0 float, bit 1 big-endian.
  static PcmFormat from_flags(std::uint32_t flags, std::uint32_t bits_per_channel);
};

struct PcmBuffer {
  std::span<const std::uint8_t> bytes;
  std::uint32_t channels = 0;  // of an interleaved buffer; 0 or 1 is mono
};

// One buffer: interleaved; two or more: planar, left from the first and right from the
// second. Returns the PCM block, empty when the format cannot be read or there is no whole
// sample frame.
std::string to_pcm_block(const PcmFormat& format, std::span<const PcmBuffer> buffers);

}  // namespace gscope::capture
