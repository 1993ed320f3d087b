#include "triangle_resampler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace gscope::capture {
namespace {

// The taps of one output sample: the first input index and the normalised weights after it.
struct Taps {
  std::uint32_t first = 0;
  std::vector<float> weights;
};

std::vector<Taps> taps_for(std::uint32_t in, std::uint32_t out) {
  const double ratio = static_cast<double>(in) / out;
  const double support = std::max(ratio, 1.0);
  std::vector<Taps> all(out);
  for (std::uint32_t o = 0; o < out; ++o) {
    const double centre = (o + 0.5) * ratio;
    const auto left = static_cast<std::int64_t>(std::clamp(std::floor(centre - support), 0.0, in - 1.0));
    const auto right = static_cast<std::int64_t>(std::clamp(std::ceil(centre + support), left + 1.0, double(in)));
    Taps& taps = all[o];
    taps.first = static_cast<std::uint32_t>(left);
    double sum = 0;
    std::vector<double> raw;
    for (std::int64_t i = left; i < right; ++i) {
      const double distance = std::abs(i + 0.5 - centre) / support;
      raw.push_back(distance < 1 ? 1 - distance : 0);
      sum += raw.back();
    }
    for (double w : raw) taps.weights.push_back(static_cast<float>(sum > 0 ? w / sum : 0));
    // Samples of weight 0 at either end add nothing; leaving them out saves their reads.
    while (taps.weights.size() > 1 && taps.weights.back() == 0) taps.weights.pop_back();
    while (taps.weights.size() > 1 && taps.weights.front() == 0) {
      taps.weights.erase(taps.weights.begin());
      ++taps.first;
    }
  }
  return all;
}

typedef float Pixel __attribute__((vector_size(16)));

// Held within 0…255, then rounded half away from zero (adding one half is that for values
// that are not negative, without a call to round per sample).
std::uint8_t to_byte(float value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0f, 255.0f) + 0.5f); }

}  // namespace

std::vector<std::uint8_t> triangle_resample(const PixelView& input, std::uint32_t width, std::uint32_t height) {
  const std::size_t in_row = std::size_t{input.width} * 4;
  const std::vector<Taps> rows = taps_for(input.height, height);
  const std::vector<Taps> cols = taps_for(input.width, width);
  std::vector<std::uint8_t> output(std::size_t{width} * height * 4);
  // One output row at a time: its vertical pass into floats (the horizontal pass rounds once,
  // at the end), then its horizontal pass, so the intermediate stays one row long.
  std::vector<float> line(in_row);
  for (std::uint32_t y = 0; y < height; ++y) {
    std::fill(line.begin(), line.end(), 0.0f);
    const Taps& taps = rows[y];
    for (std::size_t k = 0; k < taps.weights.size(); ++k) {
      const std::uint8_t* in = input.data + (taps.first + k) * input.stride;
      const float w = taps.weights[k];
      for (std::size_t x = 0; x < in_row; ++x) line[x] += w * in[x];
    }
    std::uint8_t* out = &output[std::size_t{y} * width * 4];
    for (std::uint32_t x = 0; x < width; ++x) {
      const Taps& across = cols[x];
      // The four channels of a pixel side by side in one vector register.
      Pixel sum = {0, 0, 0, 0};
      const float* pixel = line.data() + std::size_t{across.first} * 4;
      for (std::size_t k = 0; k < across.weights.size(); ++k, pixel += 4) {
        Pixel value;
        std::memcpy(&value, pixel, sizeof value);
        sum += across.weights[k] * value;
      }
      for (int c = 0; c < 4; ++c) out[x * 4 + c] = to_byte(sum[c]);
    }
  }
  return output;
}

}  // namespace gscope::capture
