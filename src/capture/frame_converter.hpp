// One captured picture to one JPEG: pictures wider than the stream are first brought down to
// 1280 pixels wide with the triangle filter; narrower ones are encoded as they are.
#pragma once

#include <optional>
#include <string>

#include "capture_size.hpp"
#include "jpeg_encoder.hpp"
#include "pixel_view.hpp"

namespace gscope::capture {

struct JpegFrame {
  FrameSize size;  // of the encoded picture
  std::string jpeg;
};

class FrameConverter {
 public:
  // Nothing when the picture is unusable or cannot be encoded: such a frame is dropped.
  std::optional<JpegFrame> convert(const PixelView& picture);

 private:
  JpegEncoder encoder_;
};

}  // namespace gscope::capture
