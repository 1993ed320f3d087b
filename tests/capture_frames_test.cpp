// Window pictures on their way to the page: the stream size a window asks for, scaling of
// too-wide pictures, the JPEG settings read back from the file, and frame numbering.
#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <cmath>
#include <map>
#include <vector>

#include "base64.hpp"
#include "capture_size.hpp"
#include "frame_converter.hpp"
#include "frame_handler.hpp"
#include "triangle_resampler.hpp"
#include "window_list.hpp"

namespace gscope::capture {
namespace {

// Widths are held between 320 and 1280, and heights follow the aspect ratio with at least 2 rows;
// for example, 200x100 becomes 320x160 and 3000x1000 becomes 1280x427. A height of 1 or less gives
// 16:9 at the held width, so 600x0 becomes 600x338 and 3000x1 becomes 1280x720. Negative or NaN
// widths give 320 wide and 2 high.
TEST(CaptureSize, FollowsTheWindowWithinTheStreamLimits) {
  struct Case {
    double width, height;
    FrameSize expected;
  };
  const Case cases[] = {
      {200, 100, {320, 160}}, {3000, 1000, {1280, 427}}, {3000, 1, {1280, 720}},   {3000, 0.5, {1280, 720}},
      {600, 0, {600, 338}},   {3000, 2, {1280, 2}},      {1280, 720, {1280, 720}}, {640.9, 480, {640, 479}},
      {-5, 100, {320, 2}},    {NAN, 100, {320, 2}},
  };
  for (const Case& c : cases) EXPECT_EQ(stream_size(c.width, c.height), c.expected) << c.width << "x" << c.height;
}

TEST(CaptureSize, CapturesAtMostFifteenTimesASecond) {
  // Fifteen intervals reach one second and exceed it by less than a microsecond, so the capture
  // rate never rises above fifteen frames a second.
  EXPECT_GE(kFrameInterval * 15, std::chrono::seconds(1));
  EXPECT_LT(kFrameInterval * 15, std::chrono::seconds(1) + std::chrono::microseconds(1));
}

TEST(CaptureSize, OnlyPicturesWiderThanTheStreamAreScaled) {
  // Pictures up to 1280 wide keep their size, and wider ones are scaled to 1280 with the height
  // scaled by the same ratio.
  EXPECT_EQ(encoded_size(1920, 1080), (FrameSize{1280, 720}));
  EXPECT_EQ(encoded_size(1280, 720), (FrameSize{1280, 720}));
  EXPECT_EQ(encoded_size(2560, 1), (FrameSize{1280, 1}));  // at least one row
  EXPECT_EQ(encoded_size(3000, 1000), (FrameSize{1280, 427}));
}

// One row of grey pixels (all four channels alike) through the filter.
std::vector<int> resample_row(const std::vector<std::uint8_t>& values, std::uint32_t width) {
  // Each grey value becomes four equal bytes, so the first byte of every output pixel is enough to
  // read the result.
  std::vector<std::uint8_t> pixels;
  for (std::uint8_t v : values) pixels.insert(pixels.end(), {v, v, v, v});
  // The view is one row tall, and its stride and byte length both equal that row's size.
  const PixelView view{pixels.data(), static_cast<std::uint32_t>(values.size()), 1, pixels.size(), pixels.size()};
  const std::vector<std::uint8_t> out = triangle_resample(view, width, 1);
  std::vector<int> result;
  for (std::size_t i = 0; i < out.size(); i += 4) result.push_back(out[i]);
  return result;
}

TEST(TriangleResampler, WeighsNeighboursByDistanceOverTheRatio) {
  // Ratio 2: an output centre at 1.0 takes inputs at 0.5, 1.5, 2.5 weighted 0.75, 0.75, 0.25.
  EXPECT_EQ(resample_row({0, 100, 200, 255}, 2), (std::vector<int>{71, 209}));
  // Ratio 1.5 over a constant stays constant (weights sum to 1).
  EXPECT_EQ(resample_row({90, 90, 90}, 2), (std::vector<int>{90, 90}));
  // Two inputs shrink to one output with support 2: both inputs lie 0.5 from the centre and weigh
  // 0.75 each. The result is therefore 127.5, which rounds to 128.
  EXPECT_EQ(resample_row({0, 255}, 1), (std::vector<int>{128}));
}

// The filter as the rule reads, in doubles and without any shortcut, one axis at a time.
std::vector<double> reference_axis(const std::vector<double>& in, std::size_t out) {
  // support equals the ratio when shrinking and 1 when enlarging, so an output always reaches its
  // nearest inputs. Weights fall linearly to zero at the support and are divided by their sum, so
  // a constant input stays constant.
  const double ratio = double(in.size()) / out, support = std::max(ratio, 1.0);
  std::vector<double> result(out);
  for (std::size_t o = 0; o < out; ++o) {
    // Output and input sample centres sit at half-integer positions measured in input units.
    const double centre = (o + 0.5) * ratio;
    double sum = 0, weight_sum = 0;
    for (std::size_t i = 0; i < in.size(); ++i) {
      const double distance = std::abs(i + 0.5 - centre);
      if (distance >= support) continue;
      sum += (1 - distance / support) * in[i];
      weight_sum += 1 - distance / support;
    }
    result[o] = sum / weight_sum;
  }
  return result;
}

TEST(TriangleResampler, MatchesTheRuleOnPicturesOfManyShapes) {
  struct Case {
    std::uint32_t in_w, in_h, out_w, out_h;
  };
  // The shapes mix shrinking on both axes, one axis left unchanged (40x3 to 17x3), and enlargement
  // on both axes (5x5 to 8x8).
  for (const Case c : {Case{7, 5, 3, 2}, Case{13, 9, 5, 4}, Case{40, 3, 17, 3}, Case{9, 30, 4, 7}, Case{5, 5, 8, 8}}) {
    std::vector<std::uint8_t> pixels(std::size_t{c.in_w} * c.in_h * 4);
    std::uint32_t state = c.in_w * 31 + c.in_h;
    // A linear congruential sequence seeded from the size fills every byte repeatably; each byte
    // takes the high bits of the state after one step.
    for (auto& p : pixels) p = static_cast<std::uint8_t>((state = state * 1103515245 + 12345) >> 23);
    const std::vector<std::uint8_t> out =
        triangle_resample({pixels.data(), c.in_w, c.in_h, c.in_w * 4u, pixels.size()}, c.out_w, c.out_h);
    for (int channel = 0; channel < 4; ++channel) {
      // Columns first (the vertical pass), then each resulting row.
      std::vector<std::vector<double>> columns(c.in_w);
      for (std::uint32_t x = 0; x < c.in_w; ++x) {
        std::vector<double> column;
        // Channel c of pixel (x, y) sits at (y*in_w + x)*4 + c because the picture's rows are
        // tightly packed.
        for (std::uint32_t y = 0; y < c.in_h; ++y) column.push_back(pixels[(y * c.in_w + x) * 4 + channel]);
        columns[x] = reference_axis(column, c.out_h);
      }
      for (std::uint32_t y = 0; y < c.out_h; ++y) {
        std::vector<double> row;
        for (std::uint32_t x = 0; x < c.in_w; ++x) row.push_back(columns[x][y]);
        const std::vector<double> expected = reference_axis(row, c.out_w);
        for (std::uint32_t x = 0; x < c.out_w; ++x) {
          // The reference is rounded and held to 0..255, as a byte output must be.
          const double want = std::clamp(std::round(expected[x]), 0.0, 255.0);
          // Single against double precision may land on either side of a half.
          EXPECT_NEAR(out[(y * c.out_w + x) * 4 + channel], want, 1)
              << c.in_w << "x" << c.in_h << " at " << x << "," << y << " channel " << channel;
        }
      }
    }
  }
}

struct Decoded {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
};

Decoded decode(const std::string& jpeg) {
  // tjDestroy frees the handle on every return path.
  std::unique_ptr<void, int (*)(tjhandle)> handle(tjInitDecompress(), tjDestroy);
  Decoded d;
  int subsampling = 0, colourspace = 0;
  auto* bytes = reinterpret_cast<const unsigned char*>(jpeg.data());
  // Any failure returns a zero-sized Decoded, which the callers' width and height checks then
  // reject.
  if (tjDecompressHeader3(handle.get(), bytes, jpeg.size(), &d.width, &d.height, &subsampling, &colourspace) != 0)
    return {};
  d.rgb.resize(static_cast<std::size_t>(d.width) * d.height * 3);
  // A pitch of 0 lets TurboJPEG take width times three as the row length, matching the buffer size
  // set above.
  if (tjDecompress2(handle.get(), bytes, jpeg.size(), d.rgb.data(), d.width, 0, d.height, TJPF_RGB, 0) != 0) return {};
  return d;
}

// A BGRX picture whose red rises left to right and green top to bottom, blue fixed.
std::vector<std::uint8_t> gradient(std::uint32_t width, std::uint32_t height) {
  // Width and height must both be at least 2, because the gradients divide by width - 1 and height
  // - 1.
  std::vector<std::uint8_t> bgrx(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &bgrx[(std::size_t{y} * width + x) * 4];
      // In byte order B, G, R, X, blue is fixed at 64 while green rises with y and red with x. The
      // last row and the last column reach 255.
      p[0] = 64, p[1] = static_cast<std::uint8_t>(y * 255 / (height - 1)),
      p[2] = static_cast<std::uint8_t>(x * 255 / (width - 1)), p[3] = 0;
    }
  return bgrx;
}

TEST(FrameConverter, WidePicturesArriveAt1280WideWithTheirPixels) {
  // 1920x1080 is scaled down and 1280x720 passes through unchanged; both must come out at
  // 1280x720.
  for (auto [width, height] : {std::pair{1920u, 1080u}, std::pair{1280u, 720u}}) {
    const std::vector<std::uint8_t> bgrx = gradient(width, height);
    FrameConverter converter;
    const auto frame = converter.convert({bgrx.data(), width, height, width * 4u, bgrx.size(), ChannelOrder::Bgrx});
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->size, (FrameSize{1280, 720}));
    const Decoded d = decode(frame->jpeg);
    ASSERT_EQ(d.width, 1280);
    ASSERT_EQ(d.height, 720);
    // Red should follow x over 1279 steps, green y over 719 steps, and blue stay at 64, each
    // within 4 levels to allow for scaling and JPEG loss. For example, at (640, 360) red should be
    // near 127.6 and green near 127.7.
    for (auto [x, y] : {std::pair{10, 10}, std::pair{640, 360}, std::pair{1270, 700}}) {
      const std::uint8_t* p = &d.rgb[(static_cast<std::size_t>(y) * 1280 + x) * 3];
      EXPECT_NEAR(p[0], x * 255.0 / 1279, 4) << x << "," << y;
      EXPECT_NEAR(p[1], y * 255.0 / 719, 4) << x << "," << y;
      EXPECT_NEAR(p[2], 64, 4) << x << "," << y;
    }
  }
}

TEST(FrameConverter, KeepsEncodingFramesLargerThanItsFirstBuffer) {
  // Noise compresses badly: each JPEG is far above 64 KiB, frame after frame on one encoder.
  std::vector<std::uint8_t> noise(1280 * 720 * 4);
  std::uint32_t state = 12345;
  // The top byte of each linear congruential step gives noise that JPEG compresses poorly.
  for (auto& byte : noise) byte = static_cast<std::uint8_t>((state = state * 1664525 + 1013904223) >> 24);
  FrameConverter converter;
  // Three conversions on one converter check that it keeps working after frames outgrow its first
  // buffer, not only the first time.
  for (int i = 0; i < 3; ++i) {
    const auto frame = converter.convert({noise.data(), 1280, 720, 1280 * 4, noise.size(), ChannelOrder::Bgrx});
    ASSERT_TRUE(frame);
    EXPECT_GT(frame->jpeg.size(), 64u * 1024);
    EXPECT_EQ(decode(frame->jpeg).width, 1280);
  }
}

// The standard tables of the JPEG standard (Annex K), in natural order.
constexpr int kLuminance[64] = {16, 11, 10, 16, 24,  40,  51,  61,  12, 12, 14, 19, 26,  58,  60,  55,
                                14, 13, 16, 24, 40,  57,  69,  56,  14, 17, 22, 29, 51,  87,  80,  62,
                                18, 22, 37, 56, 68,  109, 103, 77,  24, 35, 55, 64, 81,  104, 113, 92,
                                49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98, 112, 100, 103, 99};
constexpr int kChrominance[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                  24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                  99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
// Where the n-th value of a table in the file sits in natural order.
constexpr int kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48,
                             41, 34, 27, 20, 13, 6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23,
                             30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The test walks the JPEG's marker segments starting after the start-of-image marker and stops at
// start of scan (0xDA). Along the way it collects the quantisation tables (0xDB) and the component
// sampling factors from the baseline frame header (0xC0).
TEST(FrameConverter, WritesBaselineQuality72WithoutChromaSubsampling) {
  const std::vector<std::uint8_t> bgrx = gradient(64, 48);
  FrameConverter converter;
  const auto frame = converter.convert({bgrx.data(), 64, 48, 256, bgrx.size(), ChannelOrder::Bgrx});
  ASSERT_TRUE(frame);
  const auto& f = frame->jpeg;
  std::map<int, std::vector<int>> tables;  // by table id, in natural order
  std::vector<int> sampling;
  bool baseline = false;
  // Each segment is 0xFF, a marker byte and a two-byte big-endian length that counts itself but
  // not the marker, so the next segment starts 2 + length bytes on.
  for (std::size_t i = 2; i + 4 <= f.size() && static_cast<std::uint8_t>(f[i]) == 0xFF;) {
    const auto marker = static_cast<std::uint8_t>(f[i + 1]);
    const std::size_t length = static_cast<std::uint8_t>(f[i + 2]) << 8 | static_cast<std::uint8_t>(f[i + 3]);
    const auto* body = reinterpret_cast<const std::uint8_t*>(f.data() + i + 4);
    if (marker == 0xDB) {
      // One DQT segment may hold several 65-byte tables. Each has a byte with the precision in its
      // high nibble and the table id in its low nibble, followed by 64 values in zigzag order.
      for (std::size_t at = 0; at + 65 <= length - 2; at += 65) {
        ASSERT_EQ(body[at] >> 4, 0) << "8-bit tables";
        std::vector<int>& table = tables[body[at] & 15];
        table.assign(64, 0);
        for (int n = 0; n < 64; ++n) table[kZigzag[n]] = body[at + 1 + n];
      }
    }
    if (marker == 0xC0) {
      baseline = true;
      // In the frame header, byte 5 is the component count, and each component takes three bytes:
      // id, sampling factors and table. A value of 0x11 means 1x1 sampling, that is, no
      // subsampling.
      for (int c = 0; c < body[5]; ++c) sampling.push_back(body[6 + c * 3 + 1]);
    }
    if (marker == 0xDA) break;
    i += 2 + length;
  }
  EXPECT_TRUE(baseline);
  EXPECT_EQ(sampling, (std::vector<int>{0x11, 0x11, 0x11}));
  ASSERT_EQ(tables.size(), 2u);
  for (int k = 0; k < 64; ++k) {
    // Quality 72 scales the standard tables to 200 - 2*72 = 56 percent, rounded and held within
    // 1..255. For example, the first luminance entry 16 becomes (16*56 + 50)/100 = 9.
    EXPECT_EQ(tables[0][k], std::clamp((kLuminance[k] * 56 + 50) / 100, 1, 255)) << k;
    EXPECT_EQ(tables[1][k], std::clamp((kChrominance[k] * 56 + 50) / 100, 1, 255)) << k;
  }
}

// Frames are numbered from 0 in the order they are sent, and a refused or dropped picture takes no
// number.
TEST(FrameHandler, NumbersOnlyTheFramesItSends) {
  std::vector<json> sent;
  const std::vector<std::uint8_t> bgrx = gradient(32, 16);
  const PixelView picture{bgrx.data(), 32, 16, 128, bgrx.size(), ChannelOrder::Bgrx};
  std::unique_ptr<FrameHandler> handler;
  bool overlapped = false;
  // handler is captured by reference and is used only after make_unique has assigned it, which
  // happens before the first on_picture.
  handler = std::make_unique<FrameHandler>([&](std::string_view event, const json& payload) {
    EXPECT_EQ(event, "capture://frame");
    sent.push_back(payload);
    // A picture that arrives while this one is still on its way is dropped.
    if (sent.size() == 1) overlapped = handler->on_picture(picture);
  });
  // on_picture returns true only when it actually sent a frame.
  EXPECT_TRUE(handler->on_picture(picture));
  EXPECT_FALSE(overlapped);
  EXPECT_FALSE(handler->on_picture({bgrx.data(), 32, 16, 100, bgrx.size()}));  // rows too short
  EXPECT_FALSE(handler->on_picture({bgrx.data(), 32, 17, 128, bgrx.size()}));  // fewer rows than said
  EXPECT_TRUE(handler->on_picture(picture));
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0]["seq"], 0);
  EXPECT_EQ(sent[1]["seq"], 1);
  EXPECT_EQ(sent[1]["w"], 32);
  EXPECT_EQ(sent[1]["h"], 16);
  // The data field holds the JPEG in base64; decoding it must give back a 32-wide picture.
  const auto jpeg = std::get<std::string>(base64_decode(sent[1]["data"].get<std::string>()));
  EXPECT_EQ(decode(jpeg).width, 32);
  // The payload's first four keys must come in the order seq, w, h, data.
  EXPECT_EQ(std::vector<std::string>({"seq", "w", "h", "data"}),
            (std::vector<std::string>{sent[0].begin().key(), std::next(sent[0].begin()).key(),
                                      std::next(sent[0].begin(), 2).key(), std::next(sent[0].begin(), 3).key()}));
}

TEST(WindowList, SortsByApplicationThenTitleAsBytes) {
  // Each entry is id, title and application, followed by two fields that are equal across all
  // entries.
  std::vector<WindowEntry> entries = {
      {1, "b", "Zed", 1, 1}, {2, "a", "Zed", 1, 1}, {3, "x", "", 1, 1},
      {4, "z", "zed", 1, 1}, {5, "a", "Zed", 1, 1}, {6, "中文", "Zed", 1, 1},
  };
  // Titles break ties within an application, so entries 2 and 5 (title a) come before 1 (title b)
  // and then 6.
  sort_window_entries(entries);
  std::vector<std::uint32_t> order;
  for (const auto& e : entries) order.push_back(e.id);
  // Empty application first; "Zed" < "zed" by bytes; equal entries keep their order; the
  // UTF-8 bytes of Chinese sort after ASCII.
  EXPECT_EQ(order, (std::vector<std::uint32_t>{3, 2, 5, 1, 6, 4}));
}

}  // namespace
}  // namespace gscope::capture
