// The media server behind the agent's standard WHIP address. The stand-in has none of its
// own; a test may name one on this machine (a WebRTC peer it runs), and the agent then passes
// each offer and each session's end on to it, the way the agent's own origin fronts its media
// server. Only a loopback http address is taken, so nothing here reaches off the machine.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "net/asio_compat.hpp"
#include "net/request_context.hpp"

namespace gscope::standin {

struct media_server {
  unsigned short port = 0;
  std::string path;  // where offers are posted, beginning with "/"
};

// The server of a WHIP URL "http://127.0.0.1:{port}{path}", or nothing for any other address.
std::optional<media_server> loopback_media_server(std::string_view url);

struct media_reply {
  unsigned status = 0;
  std::string content_type;
  std::string location;  // "" when the reply has none
  std::string body;
};

// Sends `method` to `target` on the server with the page's request's content type,
// Authorization and body; throws boost::system::system_error on a network failure or after
// ten seconds.
asio::awaitable<media_reply> media_request(const media_server& server, http::verb method,
                                           const std::string& target, const request& from);

// The path of a session's Location on the server: a path, an address on the server's own
// origin, or a path relative to the offer path; nothing for an address elsewhere.
std::optional<std::string> media_resource_path(const media_server& server,
                                               std::string_view location);

}  // namespace gscope::standin
