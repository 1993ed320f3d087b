// A borrowed picture of four bytes per pixel, rows `stride` bytes apart. The channel order is
// whatever the source gave (the X server hands out BGRX): the encoder is told which.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gscope::capture {

enum class ChannelOrder { Bgrx, Xrgb, Rgbx };

struct PixelView {
  const std::uint8_t* data = nullptr;
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::size_t stride = 0;  // bytes from one row to the next
  std::size_t size = 0;    // bytes readable at `data`
  ChannelOrder order = ChannelOrder::Bgrx;

  // A picture that can be read whole: not empty, rows wide enough, all rows present.
  bool usable() const {
    return data && width > 0 && height > 0 && stride >= std::size_t{width} * 4 && size / stride >= height;
  }
};

}  // namespace gscope::capture
