// The updater's own HTTP reads: a small document read whole within a time limit (manifest,
// policy), and a package read with its progress reported as it arrives. Bodies are bounded
// before they are read.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace gscope::update {

class FetchError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FetchLimits {
  std::chrono::milliseconds time_limit{0};  // whole exchange; 0: none (then a stall limit applies)
  std::size_t max_bytes = 0;
};

struct DownloadListener {
  std::function<void(std::optional<std::uint64_t> content_length)> started;
  std::function<void(std::uint64_t chunk_length)> progress;
};

// GETs `url`; returns the body of a 200 reply. Throws FetchError naming the failed step.
// `stop`, when set, aborts the transfer.
std::string fetch(const std::string& url, const FetchLimits& limits, const DownloadListener* listener = nullptr,
                  const std::atomic<bool>* stop = nullptr, bool bypass_caches = false);

}  // namespace gscope::update
