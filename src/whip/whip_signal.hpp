// The WHIP handshake over the host's HTTP client, in the two forms the studio meets: a
// standard WHIP endpoint (the offer as application/sdp, 201 with the answer and a Location
// for the session, DELETE to end it) and the cloud agent's signalling proxy for a provider's
// webrtc:// address (JSON in and out, nothing to delete). Refusals throw the studio's texts.
#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "http_client.hpp"

namespace gscope::whip {

// The proxy's own limit for its requests; a handshake never waits longer.
inline constexpr std::chrono::seconds signal_time_limit{20};
// Ending a session is a courtesy that a closing application must not wait long for.
inline constexpr std::chrono::seconds delete_time_limit{5};

struct WhipAnswer {
  std::string sdp;
  std::optional<std::string> resource;  // absolute; none through the proxy or without Location
};

bool is_whip_proxy(const std::string& whip_url);

// Posts the offer; throws CommandError with the studio's text when the handshake is refused.
WhipAnswer exchange_offer(HttpClient& client, const std::string& whip_url, const std::string& offer,
                          const std::optional<std::string>& bearer);

// Ends a standard session with the credentials that opened it; failures are ignored.
void end_session(HttpClient& client, const std::string& resource, const std::optional<std::string>& bearer);

// `location` resolved against `base`; none when it cannot be.
std::optional<std::string> resolve_location(const std::string& base, const std::string& location);

}  // namespace gscope::whip
