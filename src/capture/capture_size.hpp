// The picture size a capture asks for, and the size a too-wide buffer is brought down to.
// The page lays the captured window into a 1280-wide stream, so nothing wider is ever sent.
#pragma once

#include <chrono>
#include <cstdint>

namespace gscope::capture {

inline constexpr std::uint32_t kMaxFrameWidth = 1280;

// The time between two captures: a fifteenth of a second rounded up to the nanosecond, so
// the rate never exceeds 15 (whole milliseconds, 66, would give 15.15 a second).
inline constexpr std::chrono::nanoseconds kFrameInterval{(1'000'000'000 + 14) / 15};

struct FrameSize {
  std::uint32_t width;
  std::uint32_t height;
  bool operator==(const FrameSize&) const = default;
};

// The stream size for a window of `width` × `height` points: the width held within 320…1280
// and the window's aspect kept (16:9 when the height is 1 or less), at least 2 rows high.
FrameSize stream_size(double width, double height);

// The size a buffer wider than 1280 pixels is scaled to (its own size otherwise).
FrameSize encoded_size(std::uint32_t width, std::uint32_t height);

}  // namespace gscope::capture
