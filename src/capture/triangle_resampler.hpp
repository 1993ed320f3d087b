// Brings a picture wider than the stream down to size. A separable triangle (bilinear) filter,
// vertical pass first: each output sample weighs the input samples whose centres lie within s
// of its own (s = the size ratio, at least 1) by 1 − distance / s, normalised to a sum of 1.
// The four channels are filtered alike, so any channel order passes through unchanged.
#pragma once

#include <cstdint>
#include <vector>

#include "pixel_view.hpp"

namespace gscope::capture {

// Returns `width` × `height` packed pixels (no row padding) in the input's channel order.
// `input` must be usable and the output size non-zero.
std::vector<std::uint8_t> triangle_resample(const PixelView& input, std::uint32_t width, std::uint32_t height);

}  // namespace gscope::capture
