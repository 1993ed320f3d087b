// The one page connection of a push: the opening handshake with its Origin check, then
// every binary message handed on as it arrives (frames to the encoder's input, sound to its
// audio connection). Nothing is queued: a slow encoder slows the reading of the socket.
#pragma once

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "beast.hpp"

namespace gscope::localpush {

struct SessionContext {
  const std::vector<std::string>& allowed_origins;
  const std::atomic<bool>& stop;
  int encoder_input;  // ffmpeg's standard input, written with blocking calls
  unsigned short audio_port;
  unsigned fps;  // the rate ffmpeg counts frames at, for placing stamped frames
};

// How a connection ended: refused before it became a WebSocket (the push keeps waiting for
// its page), or served (the push's one connection is used up).
enum class SessionEnd { Refused, Served };

// Runs on the push server's own io_context; returns when the connection is over.
net::awaitable<SessionEnd> run_push_session(tcp::socket socket, const SessionContext& context);

}  // namespace gscope::localpush
