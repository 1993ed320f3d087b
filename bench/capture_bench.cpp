// What one captured picture costs on its way to the page, beside a bare TurboJPEG encode of
// the same pixels (quality 72, 4:4:4, into a buffer sized once). Goal: the capture path at
// most 1.1 times the bare encode. A 1920-wide picture goes through the triangle filter to
// 1280 first, so its bare encode is of the larger picture.
#include <turbojpeg.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <vector>

#include "frame_converter.hpp"
#include "frame_handler.hpp"
#include "triangle_resampler.hpp"

namespace {

// CPU time of this thread: the machine is shared, and waiting for a core is not the
// conversion's cost.
double thread_ms() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// A picture with edges and gradients, closer to a window than flat colour or noise.
std::vector<std::uint8_t> picture(std::uint32_t width, std::uint32_t height) {
  std::vector<std::uint8_t> bgrx(std::size_t{width} * height * 4);
  for (std::uint32_t y = 0; y < height; ++y)
    for (std::uint32_t x = 0; x < width; ++x) {
      std::uint8_t* p = &bgrx[(std::size_t{y} * width + x) * 4];
      const bool text = (x / 7 + y / 13) % 5 == 0 && (y / 40) % 2 == 0;
      p[0] = text ? 20 : static_cast<std::uint8_t>(200 + x % 40);
      p[1] = text ? 20 : static_cast<std::uint8_t>(y * 255 / height);
      p[2] = text ? 20 : static_cast<std::uint8_t>(x * 255 / width);
      p[3] = 255;
    }
  return bgrx;
}

// CPU milliseconds per call, the median of 5 rounds of `runs` calls.
template <typename F>
double per_call_ms(int runs, F&& f) {
  std::vector<double> rounds;
  for (int r = 0; r < 5; ++r) {
    const double start = thread_ms();
    for (int i = 0; i < runs; ++i) f();
    rounds.push_back((thread_ms() - start) / runs);
  }
  std::sort(rounds.begin(), rounds.end());
  return rounds[2];
}

}  // namespace

int main() {
  using namespace gscope::capture;
  std::printf("%-10s %10s %10s %12s %10s %8s %8s\n", "input", "bare ms", "scale ms", "convert ms", "+b64 ms", "ratio",
              "+b64");
  for (auto [width, height] : {std::pair{1280u, 720u}, std::pair{1920u, 1080u}}) {
    const std::vector<std::uint8_t> bgrx = picture(width, height);
    const PixelView view{bgrx.data(), width, height, std::size_t{width} * 4, bgrx.size(), ChannelOrder::Bgrx};

    std::unique_ptr<void, int (*)(tjhandle)> tj(tjInitCompress(), tjDestroy);
    unsigned long capacity = tjBufSize(static_cast<int>(width), static_cast<int>(height), TJSAMP_444);
    std::unique_ptr<unsigned char, void (*)(unsigned char*)> out(tjAlloc(static_cast<int>(capacity)), tjFree);
    const double bare = per_call_ms(20, [&] {
      unsigned char* buffer = out.get();
      unsigned long size = capacity;
      tjCompress2(tj.get(), bgrx.data(), static_cast<int>(width), 0, static_cast<int>(height), TJPF_BGRX, &buffer,
                  &size, TJSAMP_444, 72, TJFLAG_NOREALLOC);
    });

    const FrameSize target = encoded_size(width, height);
    const double scale =
        target.width == width ? 0.0 : per_call_ms(20, [&] { triangle_resample(view, target.width, target.height); });
    FrameConverter converter;
    const double convert = per_call_ms(20, [&] { converter.convert(view); });
    std::size_t sent = 0;
    FrameHandler handler([&](std::string_view, const gscope::json& payload) { sent += payload.size(); });
    const double whole = per_call_ms(20, [&] { handler.on_picture(view); });

    std::printf("%4ux%-5u %10.2f %10.2f %12.2f %10.2f %7.2fx %7.2fx\n", width, height, bare, scale, convert, whole,
                convert / bare, whole / bare);
  }
  std::printf(
      "scale: the triangle filter alone; convert: scaling and JPEG as sent; +b64: with the Base64 text and the event record\n");
  return 0;
}
