// Baseline JPEG at quality 72 with every component sampled 1×1 and the standard Huffman
// tables, through TurboJPEG. TurboJPEG reads the capture's BGRX rows as they are, so no
// copy into RGBA is made: the alpha byte is never encoded, and the output is the same.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "pixel_view.hpp"

namespace gscope::capture {

inline constexpr int kJpegQuality = 72;

class JpegEncoder {
 public:
  JpegEncoder();

  // The JPEG file, or nothing when the picture is unusable or TurboJPEG refuses it.
  std::optional<std::string> encode(const PixelView& picture);

 private:
  struct Release {
    void operator()(void* handle) const;
  };
  std::unique_ptr<void, Release> handle_;
};

}  // namespace gscope::capture
