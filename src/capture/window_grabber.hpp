// Takes pictures of one window through the Composite extension: the server keeps the
// window's content in an off-screen pixmap even where other windows cover it, and each
// picture is copied out of that pixmap through shared memory (or, where the server cannot
// share memory with us, in the reply).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "pixel_view.hpp"
#include "shm_segment.hpp"
#include "x_connection.hpp"

namespace gscope::capture {

class WindowGrabber {
 public:
  // The picture is valid until the next grab. `Skipped`: no picture this time (the window is
  // minimised or being resized). `Gone`: the window no longer exists.
  struct Skipped {};
  struct Gone {
    std::string description;
  };
  using Grab = std::variant<PixelView, Skipped, Gone>;

  // Fails with the reason when the server lacks Composite.
  static std::variant<std::unique_ptr<WindowGrabber>, std::string> open(std::unique_ptr<XConnection> x,
                                                                        xcb_window_t window);
  ~WindowGrabber();
  WindowGrabber(const WindowGrabber&) = delete;
  WindowGrabber& operator=(const WindowGrabber&) = delete;

  Grab grab();

  WindowGrabber(std::unique_ptr<XConnection> x, xcb_window_t window) : x_(std::move(x)), window_(window) {}

 private:
  bool picture_format_known(std::uint8_t depth) const;

  std::unique_ptr<XConnection> x_;
  xcb_window_t window_;
  std::unique_ptr<ShmSegment> segment_;  // goes before the connection it was attached on
  bool shm_refused_ = false;             // e.g. a server on another machine: pictures by reply
  XReply<xcb_get_image_reply_t> image_;  // the last picture taken without shared memory
};

}  // namespace gscope::capture
