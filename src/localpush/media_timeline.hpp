// Where each stamped message of the page lands on the encoder's timeline. ffmpeg times frame n
// at n / fps and the sound by its sample count, so a page that sends fewer frames than its
// rate (a slow canvas, a busy machine) would shorten the media, and sound lost in a hold-up
// would put the sound ahead of the picture for good. The page stamps every frame and sound
// block with its own clock; here those stamps become counts: a frame owed is filled with a
// repeat of the one before, a frame whose moment is already written is left out, and sound
// is padded with silence or cut where its stamp says it belongs. Messages without a stamp
// (an older sender) keep the count-only timing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace gscope::localpush {

struct FramePlan {
  std::size_t previous = 0;  // repeats of the last frame written, before this one
  std::size_t current = 0;   // times this frame is written (0: its moment is taken)
};

struct SoundPlan {
  std::size_t silence = 0;  // silent sample frames written before the block
  std::size_t skip = 0;     // sample frames cut from the block's start
};

class MediaTimeline {
 public:
  static constexpr unsigned sample_rate = 48000;
  // Sound within this of its stamp is written as it comes, so jitter never cuts it.
  static constexpr double sound_tolerance_ms = 20;
  // The sound written may lead the picture written by this much; beyond it the last frame
  // is repeated, since ffmpeg stops reading sound while it waits for picture.
  static constexpr double max_sound_lead_ms = 500;
  // The picture written may lead the sound written by this much; beyond it silence is
  // written first. ffmpeg reads its inputs in time order and holds only a few frames of
  // picture ahead of the sound, so a picture written further ahead (the repeats that fill a
  // hold-up whose sound was lost) would stop the pipe while the host, blocked writing it,
  // never sends the sound ffmpeg waits for.
  static constexpr double max_sound_lag_ms = 250;
  // A gap longer than this (a page put to sleep) is not filled but closed: both sound and
  // picture go on from where they are, so the encoder is never flooded with repeats.
  static constexpr double max_fill_ms = 10'000;

  explicit MediaTimeline(unsigned fps) : fps_(fps == 0 ? 1 : fps) {}

  // The plan for a frame stamped `ms` (none: untimed), and counts it as written.
  FramePlan place_frame(std::optional<double> ms, bool have_previous);
  // The plan for a block of `frames` sample frames stamped `ms`, and counts it as written.
  SoundPlan place_sound(std::optional<double> ms, std::size_t frames);
  // Repeats of the last frame due (and counted as written) so that the sound placed so far
  // leads the picture by no more than the allowed lead.
  std::size_t frames_to_hold_lead();
  // Silent sample frames due (and counted as written) before the frame numbered `frame`
  // (from 0) is written, so that the sound trails it by no more than the allowed lag. None
  // before the first stamped frame: untimed messages keep the count-only timing.
  std::size_t silence_before_frame(std::uint64_t frame);

  std::uint64_t frames_written() const { return frames_written_; }
  std::uint64_t samples_written() const { return samples_written_; }

 private:
  double frame_ms(std::uint64_t frames) const { return double(frames) * 1000.0 / fps_; }

  unsigned fps_;
  std::optional<double> origin_;  // the page time of frame 0 (the first stamped frame)
  std::uint64_t frames_written_ = 0;
  std::uint64_t samples_written_ = 0;
};

}  // namespace gscope::localpush
