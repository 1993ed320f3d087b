#include "media_timeline.hpp"

#include <algorithm>
#include <cmath>

namespace gscope::localpush {

FramePlan MediaTimeline::place_frame(std::optional<double> ms, bool have_previous) {
  if (!ms) {
    frames_written_ += 1;
    return {0, 1};
  }
  if (!origin_) origin_ = *ms - frame_ms(frames_written_);
  auto slot = std::llround((*ms - *origin_) * fps_ / 1000.0);
  if (slot < std::int64_t(frames_written_)) return {};
  auto owed = std::uint64_t(slot) - frames_written_;
  if (frame_ms(owed) > max_fill_ms) {
    // Close the gap: this frame takes the next moment, and the sound follows the new origin.
    *origin_ += frame_ms(owed);
    owed = 0;
  }
  frames_written_ += owed + 1;
  if (!have_previous) return {0, std::size_t(owed + 1)};
  return {std::size_t(owed), 1};
}

SoundPlan MediaTimeline::place_sound(std::optional<double> ms, std::size_t frames) {
  SoundPlan plan;
  if (ms && origin_) {
    const double written_ms = double(samples_written_) * 1000.0 / sample_rate;
    const double late_ms = *ms - *origin_ - written_ms;
    if (late_ms > sound_tolerance_ms && late_ms <= max_fill_ms) {
      plan.silence = std::size_t(std::llround(late_ms * sample_rate / 1000.0));
    } else if (late_ms < -sound_tolerance_ms) {
      plan.skip = std::min(frames, std::size_t(std::llround(-late_ms * sample_rate / 1000.0)));
    }
  }
  // Sound before the first stamped frame (the page sends its first block ahead of the picture)
  // is kept and starts the sound: ffmpeg, once it has read the first frame, waits for sound
  // before it reads another, so that block is what lets the push begin. Stamped sound after
  // it is cut where it overlaps.
  samples_written_ += plan.silence + (frames - plan.skip);
  return plan;
}

std::size_t MediaTimeline::frames_to_hold_lead() {
  if (frames_written_ == 0) return 0;
  const double sound_end_ms = double(samples_written_) * 1000.0 / sample_rate;
  const double picture_due_ms = sound_end_ms - max_sound_lead_ms;
  if (picture_due_ms <= frame_ms(frames_written_)) return 0;
  auto due = std::uint64_t(std::ceil(picture_due_ms * fps_ / 1000.0));
  std::size_t repeats = std::size_t(due - frames_written_);
  frames_written_ = due;
  return repeats;
}

std::size_t MediaTimeline::silence_before_frame(std::uint64_t frame) {
  if (!origin_) return 0;
  const double sound_due_ms = frame_ms(frame) - max_sound_lag_ms;
  const auto due = std::int64_t(std::floor(sound_due_ms * sample_rate / 1000.0));
  if (due <= std::int64_t(samples_written_)) return 0;
  const auto silence = std::uint64_t(due) - samples_written_;
  samples_written_ += silence;
  return std::size_t(silence);
}

}  // namespace gscope::localpush
