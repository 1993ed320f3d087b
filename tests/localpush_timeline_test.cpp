// Placing the page's stamped frames and sound on the encoder's count-driven timeline, and
// reading ffmpeg's error output for the push status.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "encoder_log.hpp"
#include "media_timeline.hpp"

namespace gscope::localpush {
namespace {

constexpr unsigned fps = 15;
constexpr double frame_ms = 1000.0 / fps;
constexpr std::size_t block = 4096;
constexpr double block_ms = block * 1000.0 / 48000;

// A page that sends a frame on every frame deadline and a sound block on every block
// deadline, except during a hold-up of its event loop. After the hold-up the frames go on
// from the clock (the ones missed are never sent), and the sound either comes in a burst of
// the blocks owed, stamped with their own times (the silence pacer), or is lost (an audio
// processor whose blocks were dropped). Each message's place is checked against its stamp.
struct PageRun {
  MediaTimeline timeline{fps};
  double worst_frame_ms = 0;
  double worst_sound_ms = 0;

  void frame(double at) {
    FramePlan plan = timeline.place_frame(at, timeline.frames_written() > 0);
    if (plan.current == 0) return;
    const double placed = double(timeline.frames_written() - 1) * frame_ms;
    worst_frame_ms = std::max(worst_frame_ms, std::abs(placed - at));
  }

  void sound(double at) {
    const double before_ms = double(timeline.samples_written()) * 1000 / 48000;
    SoundPlan plan = timeline.place_sound(at, block);
    timeline.frames_to_hold_lead();
    if (plan.skip == block) return;
    const double placed = before_ms + (double(plan.silence) - double(plan.skip)) * 1000 / 48000;
    worst_sound_ms = std::max(worst_sound_ms, std::abs(placed - at));
  }
};

TEST(MediaTimeline, SoundAndPictureStayOnTheirStampsAfterAnyHoldUp) {
  struct Case {
    double stall_s;
    bool sound_lost;
  };
  const Case cases[] = {{0.0, false}, {0.7, false}, {0.7, true},  {1.5, false},
                        {1.5, true},  {3.0, true},  {8.0, false}, {8.0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "stall " << c.stall_s << " s, sound lost " << c.sound_lost);
    PageRun run;
    const double stall_from = 10'000, stall_to = stall_from + c.stall_s * 1000, end = 30'000;
    std::size_t next_frame = 0, next_block = 0;
    for (double now = 0; now < end; now += 1) {
      if (now >= stall_from && now < stall_to) continue;
      for (; next_frame * frame_ms <= now; ++next_frame) {
        // Frames whose moment passed during the hold-up are never sent.
        if (next_frame * frame_ms >= stall_from && next_frame * frame_ms < stall_to) continue;
        run.frame(next_frame * frame_ms);
      }
      for (; next_block * block_ms <= now; ++next_block) {
        const double at = next_block * block_ms;
        if (c.sound_lost && at >= stall_from && at < stall_to) continue;
        run.sound(at);
      }
    }
    EXPECT_LT(run.worst_frame_ms, 1);
    EXPECT_LE(run.worst_sound_ms, MediaTimeline::sound_tolerance_ms + 0.5);
    // At the end the media is as long as the push, in sound and in picture.
    const double picture_s = double(run.timeline.frames_written()) / fps;
    const double sound_s = double(run.timeline.samples_written()) / 48000;
    EXPECT_NEAR(picture_s, end / 1000, 0.1);
    EXPECT_LT(std::abs(picture_s - sound_s), 0.04 + block_ms / 1000);
  }
}

TEST(MediaTimeline, FillsMissingFramesWithTheOneBeforeAndDropsFramesWhoseMomentIsTaken) {
  MediaTimeline timeline(fps);
  struct Step {
    double at;
    std::size_t previous, current;
  };
  const Step steps[] = {
      {1000.0, 0, 1},                   // the first frame starts the timeline
      {1000.0 + frame_ms, 0, 1},        // on time
      {1000.0 + 4 * frame_ms, 2, 1},    // two frames missed: the one before fills them
      {1000.0 + 4.2 * frame_ms, 0, 0},  // its moment is written already
      {1000.0 + 5.4 * frame_ms, 0, 1},  // late within half a frame: its own moment
  };
  for (const Step& step : steps) {
    FramePlan plan = timeline.place_frame(step.at, true);
    EXPECT_EQ(plan.previous, step.previous) << step.at;
    EXPECT_EQ(plan.current, step.current) << step.at;
  }
  EXPECT_EQ(timeline.frames_written(), 6u);
  // A gap beyond the fill limit (a page put to sleep) is closed, not filled.
  FramePlan plan = timeline.place_frame(1000.0 + 5 * frame_ms + 60'000, true);
  EXPECT_EQ(plan.previous, 0u);
  EXPECT_EQ(plan.current, 1u);
  // Untimed frames (an older sender) count one moment each.
  EXPECT_EQ(timeline.place_frame(std::nullopt, true).current, 1u);
  EXPECT_EQ(timeline.frames_written(), 8u);
}

TEST(MediaTimeline, HoldsTheSoundLeadByRepeatingTheLastFrame) {
  MediaTimeline timeline(fps);
  timeline.place_frame(0.0, false);
  std::size_t repeats = 0;
  // Two seconds of sound while the page's picture is stuck.
  for (int i = 0; i < 24; ++i) {
    timeline.place_sound(i * block_ms, block);
    repeats += timeline.frames_to_hold_lead();
  }
  const double sound_ms = double(timeline.samples_written()) * 1000 / 48000;
  const double picture_ms = double(timeline.frames_written()) * frame_ms;
  EXPECT_GT(repeats, 0u);
  EXPECT_LE(sound_ms - picture_ms, MediaTimeline::max_sound_lead_ms);
  EXPECT_GT(sound_ms - picture_ms, MediaTimeline::max_sound_lead_ms - frame_ms);
}

TEST(MediaTimeline, RepeatsThatFillAHoldUpWhoseSoundWasLostGoBehindSilenceFrameByFrame) {
  MediaTimeline timeline(fps);
  std::uint64_t sent = 0;
  double worst_lead_ms = 0;
  // Writes as the push session does: before each frame the silence it is owed.
  auto write_frames = [&](std::size_t count) {
    for (std::size_t i = 0; i < count; ++i, ++sent) {
      timeline.silence_before_frame(sent);
      const double sound_ms = double(timeline.samples_written()) * 1000 / 48000;
      worst_lead_ms = std::max(worst_lead_ms, double(sent) * frame_ms - sound_ms);
    }
  };
  double sound_at = 0;
  for (int n = 0; n < 150; ++n) {  // ten seconds in step
    FramePlan plan = timeline.place_frame(n * frame_ms, sent > 0);
    write_frames(plan.previous + plan.current);
    for (; sound_at <= n * frame_ms; sound_at += block_ms) timeline.place_sound(sound_at, block);
  }
  // A hold-up of 1.5 s with its sound lost: the next frame is owed 22 repeats.
  FramePlan plan = timeline.place_frame(150 * frame_ms + 1500, true);
  EXPECT_GT(plan.previous, 20u);
  write_frames(plan.previous + plan.current);
  EXPECT_LE(worst_lead_ms, MediaTimeline::max_sound_lag_ms + 0.1);
}

TEST(EncoderLog, TellsPublishingFromProgressAndKeepsTheTellingErrorLine) {
  struct Case {
    const char* name;
    std::string output;
    bool publishing;
    std::string reason;
  };
  const Case cases[] = {
      {"refused",
       "[tcp @ 0x5579ce717c00] Connection to tcp://127.0.0.1:1?tcp_nodelay=0 failed: Connection refused\n"
       "[rtmp @ 0x5579ce719f80] Cannot open connection tcp://127.0.0.1:1?tcp_nodelay=0\n"
       "rtmp://127.0.0.1:1/live/SECRETKEY: Connection refused\n",
       false, "rtmp://127.0.0.1:1/…: Connection refused"},
      {"unknown host",
       "[tcp @ 0x55af] Failed to resolve hostname nonexistent.invalid: Name or service not known\n"
       "[rtmp @ 0x55af] Cannot open connection tcp://nonexistent.invalid:1935?tcp_nodelay=0\n"
       "rtmp://nonexistent.invalid/live/SECRETKEY: Input/output error\n",
       false, "Failed to resolve hostname nonexistent.invalid: Name or service not known"},
      {"publishing, then cut",
       "frame=0\nprogress=continue\nframe=15\nout_time_us=801000\nprogress=continue\n"
       "[flv @ 0x1] Failed to update header with correct duration.\r"
       "av_interleaved_write_frame(): Broken pipe\n",
       true, "av_interleaved_write_frame(): Broken pipe"},
      {"starting", "frame=0\nprogress=continue\n", false, ""},
  };
  for (const Case& c : cases) {
    EncoderLog log;
    // Fed in small pieces, as a pipe delivers them.
    for (std::size_t at = 0; at < c.output.size(); at += 7) log.feed(std::string_view(c.output).substr(at, 7));
    EXPECT_EQ(log.publishing(), c.publishing) << c.name;
    EXPECT_EQ(log.reason(), c.reason) << c.name;
    EXPECT_EQ(log.reason().find("SECRETKEY"), std::string::npos) << c.name;
  }
}

TEST(EncoderLog, AddressesLoseTheirPathAndQuery) {
  EXPECT_EQ(redact_addresses("srt://10.0.0.5:9000?streamid=#!::r=live/key: Connection timed out"),
            "srt://10.0.0.5:9000/…: Connection timed out");
  EXPECT_EQ(redact_addresses("rtmps://a.example/app/key"), "rtmps://a.example/…");
  EXPECT_EQ(redact_addresses("no address here"), "no address here");
}

}  // namespace
}  // namespace gscope::localpush
