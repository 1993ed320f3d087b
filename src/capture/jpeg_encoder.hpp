// Baseline JPEG at quality 72 with every component sampled 1×1 and the standard Huffman
// tables, through TurboJPEG. TurboJPEG reads the capture's BGRX rows as they are, so no
// copy into RGBA is made: the alpha byte is never encoded, and the output is the same.
// The output buffer is the encoder's own, sized for the worst case of the picture and kept
// from frame to frame: TurboJPEG is never left to grow it, because on a reused handle it
// frees the buffer it grew on an earlier call a second time.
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
  struct BufferFree {
    void operator()(unsigned char* buffer) const;
  };
  std::unique_ptr<void, Release> handle_;
  std::unique_ptr<unsigned char, BufferFree> buffer_;
  unsigned long capacity_ = 0;
};

}  // namespace gscope::capture
