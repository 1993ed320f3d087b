// Any sound buffer, in any claimed layout, becomes whole stereo frames of samples within
// ±32767 without reading past its buffers, and mixing such blocks keeps that true.
// Input: flags, bits per channel, buffer count (1–3), channels, then the bytes shared out
// among the buffers.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "pcm_converter.hpp"
#include "pcm_mixer.hpp"

namespace {

void check_block(const std::string& block) {
  if (block.size() % 4 != 0) std::abort();
  for (std::size_t i = 0; i < block.size(); i += 2) {
    const auto sample =
        static_cast<std::int16_t>(static_cast<std::uint8_t>(block[i]) | static_cast<std::uint8_t>(block[i + 1]) << 8);
    if (sample == -32768) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gscope::capture;
  if (size < 4) return 0;
  const PcmFormat format = PcmFormat::from_flags(data[0], data[1]);
  const std::size_t count = 1 + data[2] % 3;
  const std::uint32_t channels = data[3] % 9;
  data += 4, size -= 4;
  // Each buffer in its own allocation, so that AddressSanitizer sees a read past any of them.
  std::vector<std::vector<std::uint8_t>> storage;
  std::vector<PcmBuffer> buffers;
  const std::size_t share = size / count;
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t length = i + 1 == count ? size - share * i : share;
    storage.emplace_back(data + share * i, data + share * i + length);
  }
  for (const auto& bytes : storage) buffers.push_back({bytes, channels});
  const std::string block = to_pcm_block(format, buffers);
  check_block(block);
  // Never more frames than the first buffer holds samples; none when the width is unreadable.
  const std::uint32_t bits = format.bits_per_channel ? format.bits_per_channel : (format.is_float ? 32 : 16);
  const std::size_t frames = block.size() / 4;
  if (bits / 8 == 0 ? frames != 0 : frames > buffers[0].bytes.size() / (bits / 8)) std::abort();

  std::string mixed;
  PcmMixer mixer([&](const std::string& out) { mixed += out; });
  mixer.add_source(1);
  mixer.add_source(2);
  mixer.push(2, block);
  mixer.push(1, block);
  check_block(mixed);
  return 0;
}
