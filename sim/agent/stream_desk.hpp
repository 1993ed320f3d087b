// What the cloud agent's stream egress keeps: the egresses started for the studio's WHIP route,
// the relay sockets that recorded the page's WebM chunks (one file each), and the failures the
// test controls script. The server runs on one thread, so nothing here is locked.
#pragma once
#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "agent/stream_media.hpp"
#include "net/reply.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

// An egress as GET /stream/status reports it.
struct stream_egress {
  std::string id;
  std::string stream_key;
  std::string target;  // "" when nothing is forwarded
  std::int64_t account_id = 0;
  std::string state = "waiting";  // waiting, running, exited, timeout, stopped, replaced
  std::string message;
  std::chrono::steady_clock::time_point started;
};

// One relay connection and the file it writes.
struct stream_recording {
  std::string id;
  std::string target;
  std::string path;
  std::uint64_t bytes = 0;
  std::size_t chunks = 0;
  std::string state = "starting";  // starting, running, closed, error
  std::string message;             // the error sent to the page, if any
};

// A WHIP session passed on to the media server: the id in the Location the page was given,
// and the session's address on the media server ("" when it gave none).
struct whip_session {
  std::string id;
  std::string resource;
};

// A scripted failure: the HTTP status and the message ("" answers without one).
struct scripted_failure {
  unsigned status = 502;
  std::string message;
};

struct stream_desk {
  // No media server forwards anything, so a waiting egress times out after this.
  static constexpr std::chrono::seconds wait_limit{60};
  static constexpr std::size_t kept = 50;  // egresses and recordings remembered, oldest dropped

  std::string dir_option;  // --stream-dir; "" means a private temporary folder made on first use
  std::string dir;         // the folder in use once made

  std::deque<stream_egress> egresses;
  std::deque<std::shared_ptr<stream_recording>> recordings;
  std::size_t whip_offers = 0;  // offers received, in either form
  // The media server that answers standard WHIP offers, named by a test; none: answered 501.
  std::optional<media_server> media;
  std::deque<whip_session> whip_sessions;
  std::uint64_t serial = 0;
  std::array<unsigned char, 32> turn_secret{};  // signs the TURN credentials handed out

  // Answered once by the next POST /stream/start or the next relay socket.
  std::optional<scripted_failure> fail_start;
  std::optional<scripted_failure> fail_relay;

  stream_egress* find(std::string_view id);
  stream_egress* find_key(std::string_view key);
  // Times out a waiting egress past the limit; returns it for reading.
  const stream_egress& refreshed(stream_egress& egress);
  // The recording folder, made when first needed; throws when it cannot be made.
  const std::string& recording_dir();
  // A fresh identifier: the prefix, a serial and random hex, so that ids are not guessable.
  std::string fresh_id(std::string_view prefix);

  template <typename T>
  static void remember(std::deque<T>& log, T entry) {
    log.push_back(std::move(entry));
    while (log.size() > kept) log.pop_front();
  }
};

// The push target check of the studio: "" for a good target, else the reason (the page's texts).
std::string push_target_problem(std::string_view target);

// The page's origins: the desktop window's scheme and the browser mode's loopback pages.
bool page_origin(std::string_view origin);
// Adds the CORS headers for a page origin (the page calls the agent straight from its origin).
reply with_page_cors(const request& req, reply r);

}  // namespace gscope::standin
