/*
 * Reads each sample frame of the delivered buffers as a left and right value in −1…1 and writes it
 * back as two s16le samples; elements that cannot be read become silence.
 */
#include "pcm_converter.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace gscope::capture {
namespace {

// Assembles `width` bytes into one word, the first byte highest when big-endian and lowest
// otherwise.
std::uint32_t load(const std::uint8_t* p, unsigned width, bool big_endian) {
  std::uint32_t value = 0;
  for (unsigned i = 0; i < width; ++i) {
    const unsigned shift = big_endian ? 8 * (width - 1 - i) : 8 * i;
    value |= std::uint32_t{p[i]} << shift;
  }
  return value;
}

// One element as a value in −1…1 (0 when it lies beyond its buffer or its width is unknown).
double element(const PcmFormat& format, unsigned width, std::span<const std::uint8_t> bytes, std::size_t index) {
  const std::size_t offset = index * width;
  // The division check catches an index × width that overflows size_t.
  if (offset + width > bytes.size() || offset / width != index) return 0;
  const std::uint32_t raw = load(bytes.data() + offset, width, format.big_endian);
  if (format.is_float) {
    if (width != 4) return 0;
    const float value = std::bit_cast<float>(raw);
    return std::isnan(value) ? 0 : std::clamp(static_cast<double>(value), -1.0, 1.0);
  }
  if (width == 2) return static_cast<std::int16_t>(raw) / 32768.0;
  // A 32-bit integer keeps only its top 16 bits after the arithmetic shift: 0x40000000 gives
  // 16384, and 16384 / 32768 = 0.5.
  if (width == 4) return (static_cast<std::int32_t>(raw) >> 16) / 32768.0;
  return 0;
}

void put(std::string& out, double value) {
  // Scaled by 32767, so ±1 maps to ±32767 and −32768 is never written; 0.5 gives 16383.5, rounded
  // away from zero to 16384.
  const auto sample = static_cast<std::int16_t>(std::round(std::clamp(value, -1.0, 1.0) * 32767));
  const auto bits = static_cast<std::uint16_t>(sample);
  out.push_back(static_cast<char>(bits & 0xff));
  out.push_back(static_cast<char>(bits >> 8));
}

}  // namespace

PcmFormat PcmFormat::from_flags(std::uint32_t flags, std::uint32_t bits_per_channel) {
  return {(flags & 1u) != 0, (flags & 2u) != 0, bits_per_channel};
}

std::string to_pcm_block(const PcmFormat& format, std::span<const PcmBuffer> buffers) {
  // A bits value of 0 takes the default; a value under 8 gives width 0 and so an empty block.
  const std::uint32_t bits = format.bits_per_channel ? format.bits_per_channel : (format.is_float ? 32 : 16);
  const unsigned width = bits / 8;
  if (width == 0 || buffers.empty()) return {};
  const bool planar = buffers.size() >= 2;
  const std::uint32_t channels = std::max<std::uint32_t>(buffers[0].channels, 1);
  // For example, interleaved stereo at 16 bits has a stride of 2 × 2 = 4 bytes, so 1000 bytes give
  // 250 frames and 1000 output bytes.
  const std::size_t stride = planar ? width : std::size_t{width} * channels;
  // Frames are counted from the first buffer alone; a shorter second buffer reads as 0 past its
  // end.
  const std::size_t frames = buffers[0].bytes.size() / stride;
  std::string out;
  out.reserve(frames * 4);
  for (std::size_t i = 0; i < frames; ++i) {
    double left, right;
    if (planar) {
      left = element(format, width, buffers[0].bytes, i);
      right = element(format, width, buffers[1].bytes, i);
    } else if (channels == 1) {
      left = right = element(format, width, buffers[0].bytes, i);
    } else {
      left = element(format, width, buffers[0].bytes, channels * i);
      right = element(format, width, buffers[0].bytes, channels * i + 1);
    }
    put(out, left);
    put(out, right);
  }
  return out;
}

}  // namespace gscope::capture
