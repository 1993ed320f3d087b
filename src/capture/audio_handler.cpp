/*
 * Numbers each non-empty PCM block from a shared atomic counter and emits it, base64-encoded,
 * under the handler's event name.
 */
#include "audio_handler.hpp"

#include "base64.hpp"

namespace gscope::capture {

void AudioHandler::on_block(const std::string& block) {
  if (block.empty()) return;
  const std::uint64_t seq = next_seq_.fetch_add(1, std::memory_order_relaxed);
  sink_(event_, json{{"seq", seq}, {"data", base64_encode(block)}});
}

}  // namespace gscope::capture
