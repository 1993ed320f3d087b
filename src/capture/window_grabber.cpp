/*
 * Captures one window through the X Composite extension. `open` checks for Composite 0.2 and
 * redirects the window automatically, and the destructor undoes that redirection. Each `grab`
 * reads the current geometry, names the window's backing pixmap and copies it out. The copy goes
 * through a shared-memory segment that only grows, or through a reply held in `image_` where the
 * server refuses shared memory. The returned view points into whichever of the two was used.
 */
#include "window_grabber.hpp"

#include <xcb/composite.h>

#include <cstdlib>

namespace gscope::capture {
namespace {

// The core X error codes BadWindow and BadDrawable.
constexpr std::uint8_t kBadWindow = 3, kBadDrawable = 9;

struct ErrorFree {
  void operator()(xcb_generic_error_t* e) const { std::free(e); }
};
using XError = std::unique_ptr<xcb_generic_error_t, ErrorFree>;

// Any other error, or none, does not count as the window being gone.
bool window_gone(const XError& error) {
  return error && (error->error_code == kBadWindow || error->error_code == kBadDrawable);
}

}  // namespace

// Owns `x` from here; on any failure it is freed with the returned error text.
std::variant<std::unique_ptr<WindowGrabber>, std::string> WindowGrabber::open(std::unique_ptr<XConnection> x,
                                                                              xcb_window_t window) {
  xcb_connection_t* c = x->get();
  const xcb_query_extension_reply_t* composite = xcb_get_extension_data(c, &xcb_composite_id);
  if (!composite || !composite->present) return std::string("X 服务器不支持 Composite 扩展");
  XReply<xcb_composite_query_version_reply_t> version(
      xcb_composite_query_version_reply(c, xcb_composite_query_version(c, 0, 2), nullptr));
  // A missing reply is rejected, and so is any 0.x below 0.2, which lacks NameWindowPixmap.
  if (!version || (version->major_version == 0 && version->minor_version < 2))
    return std::string("X 服务器的 Composite 扩展版本过旧");
  // Automatic redirection: the server still draws the window on screen as before, and
  // several clients may ask for it at once.
  XError error(
      xcb_request_check(c, xcb_composite_redirect_window_checked(c, window, XCB_COMPOSITE_REDIRECT_AUTOMATIC)));
  if (window_gone(error)) return std::string("窗口已关闭");
  if (error) return "X 错误 " + std::to_string(error->error_code);
  return std::make_unique<WindowGrabber>(std::move(x), window);
}

WindowGrabber::~WindowGrabber() {
  segment_.reset();
  // Undoes the redirect from `open`; the flush sends it before the connection is closed with `x_`.
  xcb_composite_unredirect_window(x_->get(), window_, XCB_COMPOSITE_REDIRECT_AUTOMATIC);
  xcb_flush(x_->get());
}

// Only depths stored at 32 bits per pixel are accepted, because the view assumes 4 bytes per
// pixel.
bool WindowGrabber::picture_format_known(std::uint8_t depth) const {
  xcb_format_iterator_t formats = xcb_setup_pixmap_formats_iterator(x_->setup());
  for (; formats.rem; xcb_format_next(&formats))
    if (formats.data->depth == depth) return formats.data->bits_per_pixel == 32;
  return false;
}

WindowGrabber::Grab WindowGrabber::grab() {
  xcb_connection_t* c = x_->get();
  if (!x_->ok()) return Gone{"与 X 服务器的连接已断开"};
  xcb_generic_error_t* raw = nullptr;
  // Asked every time, because the window can be resized between grabs.
  XReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window_), &raw));
  XError error(raw);
  if (window_gone(error)) return Gone{"窗口已关闭"};
  if (!geometry || geometry->width == 0 || geometry->height == 0) return Skipped{};
  const std::uint32_t width = geometry->width, height = geometry->height;

  // Named afresh on each grab, because the server gives the window a new pixmap when it is
  // resized; it is freed after the copy.
  const xcb_pixmap_t pixmap = xcb_generate_id(c);
  error.reset(xcb_request_check(c, xcb_composite_name_window_pixmap_checked(c, window_, pixmap)));
  if (window_gone(error)) return Gone{"窗口已关闭"};
  if (error) return Skipped{};  // not viewable right now (minimised)

  // For example, 1920 × 1080 × 4 = 8,294,400 bytes.
  const std::size_t needed = std::size_t{width} * height * 4;
  // A segment that is large enough is kept, so a shrinking window reuses it. Once attaching fails,
  // `shm_refused_` stays set and later grabs use replies.
  if (!shm_refused_ && (!segment_ || segment_->size() < needed)) {
    segment_.reset();
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
    if (shm && shm->present) segment_ = ShmSegment::attach(c, needed);
    shm_refused_ = !segment_;
  }
  // X geometry is 16-bit, so these casts lose nothing.
  const auto w16 = static_cast<std::uint16_t>(width), h16 = static_cast<std::uint16_t>(height);
  std::uint8_t depth = 0;
  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  raw = nullptr;
  if (segment_) {
    XReply<xcb_shm_get_image_reply_t> image(xcb_shm_get_image_reply(
        c, xcb_shm_get_image(c, pixmap, 0, 0, w16, h16, ~0u, XCB_IMAGE_FORMAT_Z_PIXMAP, segment_->id(), 0), &raw));
    if (image) {
      depth = image->depth;
      data = segment_->data();
      // The segment may be larger than this picture; the view's stride limits what is read.
      size = segment_->size();
    }
  } else {
    image_.reset(
        xcb_get_image_reply(c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, w16, h16, ~0u), &raw));
    if (image_) {
      depth = image_->depth;
      data = xcb_get_image_data(image_.get());
      size = static_cast<std::size_t>(xcb_get_image_data_length(image_.get()));
    }
  }
  // The error is checked for whichever path ran.
  error.reset(raw);
  xcb_free_pixmap(c, pixmap);
  if (!data || error || !picture_format_known(depth)) return Skipped{};
  // With LSB-first order, a 32-bit pixel holding X, R, G, B from high to low lies in memory as B,
  // G, R, X.
  const ChannelOrder order =
      x_->setup()->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST ? ChannelOrder::Bgrx : ChannelOrder::Xrgb;
  return PixelView{data, width, height, std::size_t{width} * 4, size, order};
}

}  // namespace gscope::capture
