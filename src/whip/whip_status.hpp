// What a WHIP push reports to the page: the same record and texts as the page's own WebRTC
// client, so the studio shows one status line whichever side speaks WebRTC. The phase follows
// webrtcbin's connection and ICE states; a stopped push ignores whatever the engine says later.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "command.hpp"

namespace gscope::whip {

enum class Phase { Connecting, Live, Reconnecting, Failed, Stopped };
enum class Codec { Unknown, H264, Vp8 };

// webrtcbin's GstWebRTCPeerConnectionState and GstWebRTCICEConnectionState, by name.
enum class ConnectionState { New, Connecting, Connected, Disconnected, Failed, Closed };
enum class IceState { New, Checking, Connected, Completed, Failed, Disconnected, Closed };

struct WhipStatus {
  Phase phase = Phase::Connecting;
  Codec codec = Codec::Unknown;
  std::string message;
  std::optional<std::int64_t> started_at;  // milliseconds since the epoch, at the first live
};

std::string whip_message(Phase phase, Codec codec);
Phase whip_phase(ConnectionState connection, IceState ice);

WhipStatus whip_start();
WhipStatus whip_with_codec(WhipStatus status, Codec codec);
// The status after a state change; none when stopped or failed for good (nothing more is said).
std::optional<WhipStatus> whip_on_state_change(const WhipStatus& status, ConnectionState connection, IceState ice,
                                               std::int64_t now_ms);
// An end the host decided (the page went away, a fault): failed with its own text, or stopped.
std::optional<WhipStatus> whip_end(const WhipStatus& status, Phase phase, const std::string& message = {});

// {phase, codec, message, startedAt} as the page's record has it.
json to_json(const WhipStatus& status);

}  // namespace gscope::whip
