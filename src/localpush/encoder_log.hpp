// What ffmpeg says on its error output, read while it runs: its progress blocks tell when it
// is really publishing (its output is open only once the ingest took the connection), and its
// last meaningful error line tells the user why a push ended (refused, unknown host, bad key)
// instead of a bare exit code. Addresses in those lines lose their path and query, where the
// stream key lives, before anyone sees them.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

namespace gscope::localpush {

class EncoderLog {
 public:
  // Feeds the next chunk of ffmpeg's error output (lines end with \n or \r).
  void feed(std::string_view chunk);
  // True once a progress block showed a frame written to the output.
  bool publishing() const;
  // The last line that says what went wrong, redacted; empty when there was none.
  std::string reason() const;

 private:
  void take_line(std::string_view line);

  mutable std::mutex mutex_;
  std::string partial_;
  std::string reason_;
  bool reason_is_generic_ = true;
  bool publishing_ = false;
};

// `line` with every URL cut to its scheme and host (…/live/KEY becomes …/…).
std::string redact_addresses(std::string_view line);

}  // namespace gscope::localpush
