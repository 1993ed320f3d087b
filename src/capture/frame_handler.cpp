/*
 * Emits one captured picture as a frame event under an atomic busy flag, which a scoped guard
 * clears on every exit, exceptions included.
 */
#include "frame_handler.hpp"

#include "base64.hpp"

namespace gscope::capture {
namespace {

// Clears the busy flag however the conversion ends.
class BusyRelease {
 public:
  explicit BusyRelease(std::atomic<bool>& flag) : flag_(flag) {}
  ~BusyRelease() { flag_.store(false, std::memory_order_release); }
  BusyRelease(const BusyRelease&) = delete;
  BusyRelease& operator=(const BusyRelease&) = delete;

 private:
  std::atomic<bool>& flag_;
};

}  // namespace

bool FrameHandler::on_picture(const PixelView& picture) {
  // exchange hands back the old value, so only a caller that finds it false goes on; a picture
  // arriving meanwhile returns false at once.
  if (busy_.exchange(true, std::memory_order_acq_rel)) return false;
  BusyRelease release(busy_);
  std::optional<JpegFrame> frame = converter_.convert(picture);
  if (!frame) return false;
  std::string data = base64_encode(frame->jpeg);
  const std::uint64_t seq = next_seq_.fetch_add(1, std::memory_order_relaxed);
  sink_("capture://frame",
        json{{"seq", seq}, {"w", frame->size.width}, {"h", frame->size.height}, {"data", std::move(data)}});
  return true;
}

}  // namespace gscope::capture
