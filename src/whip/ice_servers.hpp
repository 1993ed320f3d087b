// The ICE servers of a push in webrtcbin's form. The studio's two public STUN services come
// first; webrtcbin (libnice) holds a single STUN server, so the second is used only when the
// first is not given. The caller's server (the agent's `turn`, an RTCIceServer record) becomes
// webrtcbin's turn://user:password@host:port URIs; a STUN entry of it is ignored.
#pragma once

#include <string>
#include <vector>

#include "command.hpp"

namespace gscope::whip {

inline constexpr const char* studio_stun_servers[] = {"stun://stun.cloudflare.com:3478",
                                                      "stun://stun.l.google.com:19302"};

struct IceServers {
  std::string stun;                // stun://host:port
  std::vector<std::string> turns;  // turn(s)://user:password@host:port[?transport=…]
};

// Throws CommandError when `caller` is not an RTCIceServer record.
IceServers ice_servers(const json& caller);

}  // namespace gscope::whip
