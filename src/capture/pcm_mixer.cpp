/*
 * Keeps one sample queue per source id. After every push it flushes a pair-aligned count chosen
 * from the queue lengths, summing the head of each queue into one clamped block.
 */
#include "pcm_mixer.hpp"

#include <algorithm>

namespace gscope::capture {
namespace {

// Counted in samples, not frames: 48000 frames × 2 channels / 5 = 19200.
constexpr std::size_t kMaxLagSamples = 48000 * 2 / 5;  // 0.2 s of stereo at 48 kHz
constexpr std::size_t kQueueLimit = 48000 * 2;         // 1 s: older sound is let go

}  // namespace

void PcmMixer::add_source(std::uint32_t id) {
  // Adding an id already present does nothing, so each id has one queue.
  if (std::none_of(sources_.begin(), sources_.end(), [&](const Source& s) { return s.id == id; }))
    sources_.push_back({id, {}});
}

void PcmMixer::remove_source(std::uint32_t id) {
  std::erase_if(sources_, [&](const Source& s) { return s.id == id; });
}

void PcmMixer::push(std::uint32_t id, const std::string& block) {
  auto source = std::find_if(sources_.begin(), sources_.end(), [&](const Source& s) { return s.id == id; });
  if (source == sources_.end()) return;
  for (std::size_t i = 0; i + 1 < block.size(); i += 2)
    source->queued.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(block[i]) |
                                                       (static_cast<std::uint8_t>(block[i + 1]) << 8)));
  while (source->queued.size() > kQueueLimit) source->queued.pop_front();
  // For example, if the first queue holds 100 and another holds 20000, then 20000 > 100 + 19200,
  // so 20000 go out; at 19300 only the first queue's 100 would go out.
  std::size_t samples = sources_.front().queued.size();
  for (const Source& s : sources_)
    if (s.queued.size() > samples + kMaxLagSamples) samples = s.queued.size();
  // Clearing the low bit keeps each left sample with its right.
  flush(samples & ~std::size_t{1});
}

void PcmMixer::flush(std::size_t samples) {
  if (samples == 0) return;
  std::vector<std::int32_t> sums(samples, 0);
  for (Source& s : sources_) {
    // Shorter queues add what they have and are silent for the rest.
    const std::size_t take = std::min(samples, s.queued.size());
    for (std::size_t i = 0; i < take; ++i) sums[i] += s.queued[i];
    s.queued.erase(s.queued.begin(), s.queued.begin() + static_cast<std::ptrdiff_t>(take));
  }
  std::string block;
  block.reserve(samples * 2);
  for (std::int32_t sum : sums) {
    const auto bits = static_cast<std::uint16_t>(static_cast<std::int16_t>(std::clamp(sum, -32767, 32767)));
    block.push_back(static_cast<char>(bits & 0xff));
    block.push_back(static_cast<char>(bits >> 8));
  }
  sink_(block);
}

}  // namespace gscope::capture
