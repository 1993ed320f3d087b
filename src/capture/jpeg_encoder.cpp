/*
 * Compresses pictures with one TurboJPEG handle into one reused buffer, which is grown to the
 * worst-case size of each picture before compressing; the bytes are then copied out.
 */
#include "jpeg_encoder.hpp"

#include <turbojpeg.h>

#include <algorithm>

namespace gscope::capture {
namespace {

// The first output buffer: a frame of a small window fits without a bigger one.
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
  // Reached only for a value outside the three enumerators.
  return TJPF_BGRX;
}

}  // namespace

void JpegEncoder::Release::operator()(void* handle) const { tjDestroy(handle); }
void JpegEncoder::BufferFree::operator()(unsigned char* buffer) const { tjFree(buffer); }

JpegEncoder::JpegEncoder() : handle_(tjInitCompress()) {}

std::optional<std::string> JpegEncoder::encode(const PixelView& picture) {
  // Checked before the casts to int below, since TurboJPEG takes its sizes as int.
  if (!handle_ || !picture.usable() || picture.width > 65535 || picture.height > 65535) return std::nullopt;
  const int width = static_cast<int>(picture.width), height = static_cast<int>(picture.height);
  const unsigned long worst = std::max(kInitialCapacity, tjBufSize(width, height, TJSAMP_444));
  // tjBufSize reports an error as (unsigned long)-1, which the max above lets through.
  if (worst == static_cast<unsigned long>(-1)) return std::nullopt;
  if (capacity_ < worst) {
    buffer_.reset(tjAlloc(static_cast<int>(worst)));
    // A failed allocation leaves the capacity at 0, so the next call tries again.
    capacity_ = buffer_ ? worst : 0;
    if (!buffer_) return std::nullopt;
  }
  unsigned char* out = buffer_.get();
  unsigned long size = capacity_;
  if (tjCompress2(handle_.get(), picture.data, width, static_cast<int>(picture.stride), height,
                  pixel_format(picture.order), &out, &size, TJSAMP_444, kJpegQuality, TJFLAG_NOREALLOC) != 0 ||
      out != buffer_.get() || size == 0)
    return std::nullopt;
  return std::string(reinterpret_cast<const char*>(out), size);
}

}  // namespace gscope::capture
