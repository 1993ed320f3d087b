/*
 * Turns one picture into a JPEG frame: it is scaled down first when encoded_size narrows it, then
 * encoded, and the frame keeps the size actually encoded.
 */
#include "frame_converter.hpp"

#include <vector>

#include "triangle_resampler.hpp"

namespace gscope::capture {

std::optional<JpegFrame> FrameConverter::convert(const PixelView& picture) {
  if (!picture.usable()) return std::nullopt;
  const FrameSize size = encoded_size(picture.width, picture.height);
  PixelView source = picture;
  // Declared outside the branch so the scaled pixels outlive the view that points into them.
  std::vector<std::uint8_t> scaled;
  if (size.width != picture.width) {
    scaled = triangle_resample(picture, size.width, size.height);
    source = {scaled.data(), size.width, size.height, std::size_t{size.width} * 4, scaled.size(), picture.order};
  }
  std::optional<std::string> jpeg = encoder_.encode(source);
  if (!jpeg) return std::nullopt;
  return JpegFrame{size, std::move(*jpeg)};
}

}  // namespace gscope::capture
