// The WHIP push slot: at most one push from the host, fed by the page over a loopback
// WebSocket. A start makes the offer, completes the WHIP handshake and only then returns the
// port, so every refusal reaches the page as the start's error; after that, every status
// change reaches the page as an event. A push ends on stop, when its page goes away, when
// the connection fails or the pipeline breaks: the pipeline is torn down, the session's
// resource gets its DELETE, and the ended push stays in the slot, reporting how it ended,
// until the next stop or start. Nothing reconnects.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "command.hpp"
#include "http_client.hpp"

namespace gscope::whip {

struct WhipPushSettings {
  std::vector<std::string> allowed_origins;      // the page's own origins, exactly
  std::function<void(const json& status)> emit;  // any thread; the record plus the push's port
  HttpClient* client = nullptr;
  std::chrono::milliseconds connect_wait{15000};  // for the page to open the port
};

struct WhipRequest {
  std::string whip_url;
  std::optional<std::string> bearer;
  json ice_server;  // an RTCIceServer record or null
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
};

class WhipPush {
 public:
  explicit WhipPush(WhipPushSettings settings);
  ~WhipPush();
  WhipPush(const WhipPush&) = delete;
  WhipPush& operator=(const WhipPush&) = delete;

  // The loopback port the page sends to. Throws CommandError with the studio's text.
  unsigned short start(const WhipRequest& request);
  // Returns once the pipeline is down and the session ended.
  void stop();
  // The status record with its port, or null when no push is held.
  json status();

 private:
  struct Push;

  WhipPushSettings settings_;
  std::mutex start_mutex_;  // two starts never interleave
  std::mutex slot_mutex_;   // held only to take out, store or ask
  std::unique_ptr<Push> slot_;
};

}  // namespace gscope::whip
