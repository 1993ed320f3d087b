// The loopback WebSocket of one push. It is bound before ffmpeg starts (so that the port can
// be returned), then runs on a thread of its own: it waits for the page, serves exactly one
// connection and closes ffmpeg's input when that connection ends, so ffmpeg finishes.
#pragma once

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "beast.hpp"
#include "unique_fd.hpp"

namespace gscope::localpush {

class PushServer {
 public:
  // Binds 127.0.0.1 on a free port. Throws CommandError with the page's text on failure.
  PushServer(std::vector<std::string> allowed_origins, std::shared_ptr<const std::atomic<bool>> stop);

  unsigned short port() const { return port_; }

  // Serves until the page's connection ends or the stop flag is seen (at least every
  // 50 ms while nobody is connected), then closes the listener and `encoder_input`. `fps`
  // is the rate ffmpeg counts frames at.
  void run(UniqueFd encoder_input, unsigned short audio_port, unsigned fps);

 private:
  // The next connection, or none once the stop flag is set or accepting fails.
  std::optional<tcp::socket> accept_next();

  net::io_context io_;
  tcp::acceptor acceptor_;
  std::vector<std::string> allowed_origins_;
  std::shared_ptr<const std::atomic<bool>> stop_;
  unsigned short port_ = 0;
};

}  // namespace gscope::localpush
