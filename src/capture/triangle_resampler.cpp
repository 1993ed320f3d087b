#include "triangle_resampler.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace gscope::capture {
namespace {

// The taps of every output sample along one axis, each padded with weight-0 taps to the same
// count, so the inner loops have one fixed length: output o reads inputs first[o] … first[o]
// + count − 1 with weights[o × count …].
struct Taps {
  std::size_t count = 0;
  std::vector<std::uint32_t> first;
  std::vector<float> weights;
};

Taps taps_for(std::uint32_t in, std::uint32_t out) {
  const double ratio = static_cast<double>(in) / out;
  const double support = std::max(ratio, 1.0);
  std::vector<std::vector<double>> all(out);
  std::vector<std::uint32_t> first(out);
  std::size_t count = 1;
  for (std::uint32_t o = 0; o < out; ++o) {
    const double centre = (o + 0.5) * ratio;
    auto left = static_cast<std::int64_t>(std::clamp(std::floor(centre - support), 0.0, in - 1.0));
    auto right = static_cast<std::int64_t>(std::clamp(std::ceil(centre + support), left + 1.0, double(in)));
    std::vector<double>& raw = all[o];
    double sum = 0;
    for (std::int64_t i = left; i < right; ++i) {
      const double distance = std::abs(i + 0.5 - centre) / support;
      raw.push_back(distance < 1 ? 1 - distance : 0);
      sum += raw.back();
    }
    for (double& w : raw) w = sum > 0 ? w / sum : 0;
    // Samples of weight 0 at either end add nothing; leaving them out saves their reads.
    while (raw.size() > 1 && raw.back() == 0) raw.pop_back();
    while (raw.size() > 1 && raw.front() == 0) raw.erase(raw.begin()), ++left;
    first[o] = static_cast<std::uint32_t>(left);
    count = std::max(count, raw.size());
  }
  Taps taps{count, std::move(first), std::vector<float>(std::size_t{out} * count, 0.0f)};
  for (std::uint32_t o = 0; o < out; ++o) {
    // Near the far edge a padded run would read past the input: it starts earlier instead,
    // with weight 0 on the extra samples in front.
    const std::size_t shift = taps.first[o] + count > in ? taps.first[o] + count - in : 0;
    taps.first[o] -= static_cast<std::uint32_t>(shift);
    for (std::size_t k = 0; k < all[o].size(); ++k) taps.weights[o * count + shift + k] = static_cast<float>(all[o][k]);
  }
  return taps;
}

// The four channels of a pixel side by side in one vector register.
typedef float Pixel __attribute__((vector_size(16)));
typedef int PixelBytes __attribute__((vector_size(16)));

// Held within 0…255, then rounded half away from zero (adding one half does that for values
// that are not negative).
void store(std::uint8_t* out, Pixel value) {
  const Pixel low = {0, 0, 0, 0}, high = {255, 255, 255, 255}, half = {0.5f, 0.5f, 0.5f, 0.5f};
  value = value < low ? low : value;
  value = value > high ? high : value;
  value += half;
#ifdef __SSE2__
  // Truncate to integers and narrow to four bytes in three instructions.
  __m128i whole = _mm_cvttps_epi32(reinterpret_cast<__m128>(value));
  whole = _mm_packs_epi32(whole, whole);
  whole = _mm_packus_epi16(whole, whole);
  const int packed = _mm_cvtsi128_si32(whole);
  std::memcpy(out, &packed, 4);
#else
  const PixelBytes whole = __builtin_convertvector(value, PixelBytes);
  for (int c = 0; c < 4; ++c) out[c] = static_cast<std::uint8_t>(whole[c]);
#endif
}

// One output row's vertical pass: the first input row sets the sums, the others add to them.
// `restrict`: the row of floats never overlaps the picture, which lets the loops vectorise.
void vertical_pass(const PixelView& input, const Taps& rows, std::uint32_t y, float* __restrict line) {
  const std::size_t in_row = std::size_t{input.width} * 4;
  const float* weights = &rows.weights[std::size_t{y} * rows.count];
  const std::uint8_t* __restrict in = input.data + std::size_t{rows.first[y]} * input.stride;
  for (std::size_t x = 0; x < in_row; ++x) line[x] = weights[0] * in[x];
  for (std::size_t k = 1; k < rows.count; ++k) {
    const float w = weights[k];
    if (w == 0) continue;
    const std::uint8_t* __restrict next = input.data + (rows.first[y] + k) * input.stride;
    for (std::size_t x = 0; x < in_row; ++x) line[x] += w * next[x];
  }
}

// One output row's horizontal pass over the row of floats; `Count` 0: the taps' own count.
template <std::size_t Count>
void horizontal_pass(const float* line, const Taps& cols, std::uint32_t width, std::uint8_t* out) {
  const std::size_t count = Count ? Count : cols.count;
  const float* weights = cols.weights.data();
  for (std::uint32_t x = 0; x < width; ++x, weights += count) {
    Pixel sum = {0, 0, 0, 0};
    const float* pixel = line + std::size_t{cols.first[x]} * 4;
    for (std::size_t k = 0; k < count; ++k, pixel += 4) {
      Pixel value;
      std::memcpy(&value, pixel, sizeof value);
      sum += weights[k] * value;
    }
    store(out + std::size_t{x} * 4, sum);
  }
}

}  // namespace

std::vector<std::uint8_t> triangle_resample(const PixelView& input, std::uint32_t width, std::uint32_t height) {
  const Taps rows = taps_for(input.height, height);
  const Taps cols = taps_for(input.width, width);
  std::vector<std::uint8_t> output(std::size_t{width} * height * 4);
  // One output row at a time: its vertical pass into floats (the horizontal pass rounds once,
  // at the end), then its horizontal pass, so the intermediate stays one row long.
  std::vector<float> line(std::size_t{input.width} * 4);
  for (std::uint32_t y = 0; y < height; ++y) {
    vertical_pass(input, rows, y, line.data());
    std::uint8_t* out = &output[std::size_t{y} * width * 4];
    // The common tap counts get loops of fixed length, which the compiler unrolls.
    switch (cols.count) {
      case 2:
        horizontal_pass<2>(line.data(), cols, width, out);
        break;
      case 3:
        horizontal_pass<3>(line.data(), cols, width, out);
        break;
      case 4:
        horizontal_pass<4>(line.data(), cols, width, out);
        break;
      default:
        horizontal_pass<0>(line.data(), cols, width, out);
        break;
    }
  }
  return output;
}

}  // namespace gscope::capture
