#include "jpeg_encoder.hpp"

#include <turbojpeg.h>

namespace gscope::capture {
namespace {

// What TurboJPEG allocates it frees itself.
struct TjFree {
  void operator()(unsigned char* buffer) const { tjFree(buffer); }
};

// The first output buffer: most frames fit, so TurboJPEG seldom has to grow it.
constexpr unsigned long kInitialCapacity = 64 * 1024;

int pixel_format(ChannelOrder order) {
  switch (order) {
    case ChannelOrder::Bgrx:
      return TJPF_BGRX;
    case ChannelOrder::Xrgb:
      return TJPF_XRGB;
    case ChannelOrder::Rgbx:
      return TJPF_RGBX;
  }
  return TJPF_BGRX;
}

}  // namespace

void JpegEncoder::Release::operator()(void* handle) const { tjDestroy(handle); }

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {}

std::optional<std::string> JpegEncoder::encode(const PixelView& picture) {
  if (!handle_ || !picture.usable() || picture.width > 65535 || picture.height > 65535) return std::nullopt;
  std::unique_ptr<unsigned char, TjFree> buffer(tjAlloc(kInitialCapacity));
  if (!buffer) return std::nullopt;
  unsigned char* out = buffer.release();
  unsigned long size = kInitialCapacity;
  // TurboJPEG may replace the buffer with a bigger one; whichever it is, it is ours to free.
  const int status = tjCompress2(handle_.get(), picture.data, static_cast<int>(picture.width),
                                 static_cast<int>(picture.stride), static_cast<int>(picture.height),
                                 pixel_format(picture.order), &out, &size, TJSAMP_444, kJpegQuality, 0);
  buffer.reset(out);
  if (status != 0 || size == 0) return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace gscope::capture
