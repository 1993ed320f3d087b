// A WHIP endpoint for the tests, on a real WebRTC peer: GStreamer's webrtcbin answers each
// offer over a small loopback HTTP server (201, a relative Location, DELETE ends the session)
// and counts what really arrives: video frames (RTP packets with the marker bit), sound
// packets and the codec of each. A test can script how it refuses or spoils its answers.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace gscope::test {

enum class Answering {
  Normal,
  NotFoundWithBody,  // 404 with a text
  ErrorWithoutBody,  // 503, no body
  NotSdp,            // 201 with a body that is no SDP
  WithoutVideo,      // 201 with an answer whose video section is refused (port 0)
  Unreachable,       // 201 with a real answer whose candidates point nowhere (ICE fails)
  ProxyEnvelope,     // answers JSON {bearer, sdp} with the agent proxy's envelope
};

struct ReceivedSession {
  std::string offer;
  std::string authorization;
  std::string proxy_bearer;
  std::string video_codec;  // "H264" / "VP8", from the received RTP caps
  std::string audio_codec;
  std::uint64_t video_frames = 0;
  std::uint64_t audio_packets = 0;
  bool deleted = false;
};

class WhipReceiver {
 public:
  // Listens on a free loopback port at /whip (or, for ProxyEnvelope, at /stream/whip).
  explicit WhipReceiver(Answering answering = Answering::Normal);
  ~WhipReceiver();

  std::string url() const;
  // A copy of the sessions so far, with the counts as they stand.
  std::vector<ReceivedSession> sessions();
  std::size_t requests() const { return requests_.load(); }

  struct State;

 private:
  std::shared_ptr<State> state_;
  std::atomic<std::size_t> requests_{0};
  std::thread server_;
};

}  // namespace gscope::test
