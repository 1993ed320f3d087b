#include "capture_size.hpp"

#include <algorithm>
#include <cmath>

namespace gscope::capture {

FrameSize stream_size(double width, double height) {
  // NaN and negative sizes behave as 0; the clamp below then lifts the width to 320.
  const double whole = std::isfinite(width) && width > 0 ? std::trunc(width) : 0.0;
  const double clamped = std::clamp(whole, 320.0, 1280.0);
  const double aspect = height > 1 ? width / height : 16.0 / 9.0;
  const double rows = std::round(clamped / aspect);  // halves away from zero
  const double limited = std::isfinite(rows) ? std::clamp(rows, 2.0, 65535.0) : 2.0;
  return {static_cast<std::uint32_t>(clamped), static_cast<std::uint32_t>(limited)};
}

FrameSize encoded_size(std::uint32_t width, std::uint32_t height) {
  if (width <= kMaxFrameWidth) return {width, height};
  const double rows = std::round(static_cast<double>(height) * kMaxFrameWidth / width);
  return {kMaxFrameWidth, std::max<std::uint32_t>(1, static_cast<std::uint32_t>(rows))};
}

}  // namespace gscope::capture
