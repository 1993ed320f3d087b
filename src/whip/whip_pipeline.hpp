// The GStreamer side of one WHIP push: the page's RGBA frames and s16le sound go into two
// app sources, are encoded (H.264 constrained baseline, zero latency, a key frame every two
// seconds, at most 1.5 Mbit/s; VP8 only where no H.264 encoder exists; Opus 48 kHz stereo)
// and sent by webrtcbin. It makes the offer and takes the answer; the WHIP exchange between
// the two is the caller's. Frames are stamped with the pipeline clock as they arrive, sound
// by its sample count, so a minute of push is a minute of media.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "gst_ptr.hpp"
#include "ice_servers.hpp"
#include "whip_status.hpp"

namespace gscope::whip {

struct PipelineSettings {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
  IceServers ice;
};

// Called on a webrtcbin thread on every change of either state; it must not block.
using StateHandler = std::function<void(ConnectionState, IceState)>;

// What the studio shows when the machine lacks a part of GStreamer the push needs.
inline constexpr const char* pipeline_unavailable = "本机 WebRTC 组件不可用（GStreamer）：";

class WhipPipeline {
 public:
  // Builds and starts the pipeline. Throws CommandError with the studio's text.
  WhipPipeline(const PipelineSettings& settings, StateHandler on_state);
  ~WhipPipeline();  // stops it; no thread of it runs afterwards
  WhipPipeline(const WhipPipeline&) = delete;
  WhipPipeline& operator=(const WhipPipeline&) = delete;

  Codec codec() const { return codec_; }

  // The offer with the candidates found within a moment. Throws CommandError.
  std::string create_offer();
  // Throws CommandError when webrtcbin refuses the answer.
  void accept_answer(const std::string& sdp);

  // Hand the page's media on; false when the pipeline no longer takes it.
  bool push_frame(const std::uint8_t* rgba, std::size_t size);
  bool push_sound(const std::uint8_t* pcm, std::size_t size);

  // The text of a pipeline error posted within `wait`, if any.
  std::optional<std::string> next_error(std::chrono::milliseconds wait);

  // Encoded video frames handed to webrtcbin so far.
  std::uint64_t frames_encoded() const { return frames_encoded_.load(); }

 private:
  GstClockTime running_time() const;
  void prime();
  void wait_for_caps();
  void wait_for_gathering();

  PipelineSettings settings_;
  StateHandler on_state_;
  Codec codec_ = Codec::H264;
  GstElementPtr pipeline_;
  GstElement* webrtc_ = nullptr;  // owned by the pipeline
  GstElement* video_ = nullptr;
  GstElement* audio_ = nullptr;
  GstClockPtr clock_;
  GstClockTime base_time_ = 0;
  std::uint64_t samples_sent_ = 0;
  std::optional<GstClockTime> sound_anchor_;
  std::atomic<std::uint64_t> frames_encoded_{0};
  gulong state_handlers_[2] = {0, 0};
};

}  // namespace gscope::whip
