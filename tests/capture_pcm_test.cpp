// Sound blocks as the page takes them (interleaved stereo s16le) from every layout the sound
// server may deliver, and the mixing of several streams of one window.
#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <vector>

#include "audio_handler.hpp"
#include "base64.hpp"
#include "pcm_converter.hpp"
#include "pcm_mixer.hpp"

namespace gscope::capture {
namespace {

// Each value becomes two bytes, low byte first, so negative ints come out in two's complement:
// -32768 gives 0x00 then 0x80.
std::vector<std::uint8_t> le16(std::initializer_list<int> values) {
  std::vector<std::uint8_t> out;
  for (int v : values)
    out.insert(out.end(), {static_cast<std::uint8_t>(v & 0xff), static_cast<std::uint8_t>((v >> 8) & 0xff)});
  return out;
}
// Writes each 32-bit value most significant byte first, the layout the big-endian integer case
// reads.
std::vector<std::uint8_t> be32(std::initializer_list<std::uint32_t> values) {
  std::vector<std::uint8_t> out;
  for (std::uint32_t v : values)
    out.insert(out.end(), {static_cast<std::uint8_t>(v >> 24), static_cast<std::uint8_t>(v >> 16),
                           static_cast<std::uint8_t>(v >> 8), static_cast<std::uint8_t>(v)});
  return out;
}
// Copies each float's bytes in the host's own order, with no reordering.
std::vector<std::uint8_t> float_le(std::initializer_list<float> values) {
  std::vector<std::uint8_t> out(values.size() * 4);
  std::memcpy(out.data(), std::data(values), out.size());
  return out;
}
// bit_cast keeps the exact bit pattern, which is then written high byte first.
std::vector<std::uint8_t> float_be(std::initializer_list<float> values) {
  std::vector<std::uint8_t> out;
  for (float v : values) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    out.insert(out.end(), {static_cast<std::uint8_t>(bits >> 24), static_cast<std::uint8_t>(bits >> 16),
                           static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)});
  }
  return out;
}

// Reads the block back as signed 16-bit little-endian samples. A trailing odd byte is skipped, so
// the count is the block's size over two.
std::vector<int> samples(const std::string& block) {
  std::vector<int> out;
  for (std::size_t i = 0; i + 1 < block.size(); i += 2)
    out.push_back(
        static_cast<std::int16_t>(static_cast<std::uint8_t>(block[i]) | static_cast<std::uint8_t>(block[i + 1]) << 8));
  return out;
}

// Each case gives format flags, a sample width, one buffer per plane and a channel count. The
// expected list is the output samples in left, right order.
TEST(PcmConverter, ReadsEveryLayoutIntoInterleavedStereo16) {
  constexpr std::uint32_t kFloat = 1, kBigEndian = 2;
  struct Case {
    const char* name;
    std::uint32_t flags, bits;
    std::vector<std::vector<std::uint8_t>> buffers;
    std::uint32_t channels;
    std::vector<int> expected;
  };
  const std::vector<Case> cases = {
      {"mono 16-bit copies left to right",
       0,
       16,
       {le16({1000, -32768, 32767})},
       1,
       {1000, 1000, -32767, -32767, 32766, 32766}},
      {"channels 0 counts as mono", 0, 0, {le16({-16384})}, 0, {-16384, -16384}},
      {"stereo 16-bit", 0, 16, {le16({1, 2, 3, 4, 5})}, 2, {1, 2, 3, 4}},  // a half frame is left out
      {"four channels take the first two", 0, 16, {le16({10, 20, 30, 40, 50, 60, 70, 80})}, 4, {10, 20, 50, 60}},
      {"planar float",
       kFloat,
       32,
       {float_le({0.5f, -0.25f}), float_le({1.5f, -2.0f})},
       1,
       {16384, 32767, -8192, -32767}},
      {"planar, second buffer short",
       kFloat,
       32,
       {float_le({0.5f, 0.5f}), float_le({1.0f})},
       1,
       {16384, 32767, 16384, 0}},
      {"float above range and not a number", kFloat, 0, {float_le({3.0f, NAN})}, 2, {32767, 0}},
      {"big-endian float", kFloat | kBigEndian, 32, {float_be({-1.0f, 0.25f})}, 2, {-32767, 8192}},
      {"32-bit integer big-endian", kBigEndian, 32, {be32({0x40000000u, 0x80000000u})}, 2, {16384, -32767}},
      {"64-bit float reads as silence", kFloat, 64, {std::vector<std::uint8_t>(16, 0x3f)}, 2, {0, 0}},
      {"24-bit integer reads as silence", 0, 24, {std::vector<std::uint8_t>(6, 0x7f)}, 2, {0, 0}},
      {"4-bit samples are dropped", 0, 4, {le16({1, 2})}, 2, {}},
      {"less than one frame", 0, 16, {le16({7})}, 2, {}},
  };
  // Every buffer of a case gets the same channel count. In the planar cases, the first one-channel
  // buffer gives the left samples and the second the right: 0.5, 1.5, -0.25 and -2.0 come out as
  // 16384, 32767, -8192 and -32767, so values beyond ±1 stop at the limits. A sample missing from
  // the second buffer reads as 0.
  for (const Case& c : cases) {
    std::vector<PcmBuffer> buffers;
    for (const auto& b : c.buffers) buffers.push_back({b, c.channels});
    const std::string block = to_pcm_block(PcmFormat::from_flags(c.flags, c.bits), buffers);
    EXPECT_EQ(samples(block), c.expected) << c.name;
  }
  // No format and no buffers give an empty block rather than a fault.
  EXPECT_TRUE(to_pcm_block({}, {}).empty());
}

std::string block_of(std::initializer_list<int> values) {
  const auto bytes = le16(values);
  return std::string(bytes.begin(), bytes.end());
}

// Source 7 is added first, so it sets the pace: 9's block is held until 7 delivers. The output
// takes 7's length of six samples and adds 9's four in, stopping at the limits: 1+100=101,
// 30000+30000 gives 32767, and the last two samples pass unchanged.
TEST(PcmMixer, FirstStreamSetsThePaceAndOthersAreAddedIn) {
  std::vector<std::vector<int>> out;
  PcmMixer mixer([&](const std::string& block) { out.push_back(samples(block)); });
  mixer.add_source(7);
  mixer.add_source(9);
  mixer.push(9, block_of({100, 100, 30000, 30000}));  // waits for the first stream
  EXPECT_TRUE(out.empty());
  mixer.push(7, block_of({1, 2, 30000, -5, 3, 4}));
  ASSERT_EQ(out.size(), 1u);
  EXPECT_EQ(out[0], (std::vector<int>{101, 102, 32767, 29995, 3, 4}));
  // With the pacing stream removed, the remaining stream is emitted as it comes.
  mixer.remove_source(7);
  mixer.push(9, block_of({5, 6}));  // now the only stream: straight through
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], (std::vector<int>{5, 6}));
  mixer.push(42, block_of({1, 1}));  // unknown source: ignored
  EXPECT_EQ(out.size(), 2u);
}

// Source 1 is first but never pushes. Source 2's block of 9601 stereo frames (38404 bytes at four
// bytes a frame) is emitted at once and whole, instead of waiting for source 1.
TEST(PcmMixer, AStreamFarAheadOfASilentFirstOneIsNotHeldBack) {
  std::vector<std::size_t> sizes;
  PcmMixer mixer([&](const std::string& block) { sizes.push_back(block.size()); });
  mixer.add_source(1);
  mixer.add_source(2);
  const std::string fifth(48000 / 5 * 4 + 4, '\0');  // a little over 0.2 s
  mixer.push(2, fifth);
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_EQ(sizes[0], fifth.size());
}

// The empty block is not sent and takes no number, so the first real block is seq 0. Each event
// carries the name given to the constructor and the block in base64.
TEST(AudioHandler, NumbersNonEmptyBlocksFromZero) {
  std::vector<std::pair<std::string, json>> sent;
  AudioHandler handler([&](std::string_view e, const json& p) { sent.emplace_back(std::string(e), p); },
                       "capture://audio2");
  handler.on_block("");
  handler.on_block(block_of({1, -1}));
  handler.on_block(block_of({2, -2}));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].first, "capture://audio2");
  EXPECT_EQ(sent[0].second, (json{{"seq", 0}, {"data", base64_encode(block_of({1, -1}))}}));
  EXPECT_EQ(sent[1].second["seq"], 1);
}

}  // namespace
}  // namespace gscope::capture
