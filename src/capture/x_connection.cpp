/*
 * Wraps one owned X connection and its root window. It caches interned atoms per connection and
 * reads window properties whole, up to a limit, as 8-bit text or as 32-bit words. Every read
 * returns empty when a reply is missing or has the wrong format.
 */
#include "x_connection.hpp"

#include <cstring>

namespace gscope::capture {
namespace {

// Properties are read whole up to this many 32-bit units: a title or client list larger
// than 256 KiB is cut rather than trusted.
constexpr std::uint32_t kPropertyLimit = 64 * 1024;

}  // namespace

XConnection::XConnection() {
  int screen_number = 0;
  // A null display name means $DISPLAY; the call sets `screen_number` to that display's screen.
  connection_.reset(xcb_connect(nullptr, &screen_number));
  if (!ok()) return;
  xcb_screen_iterator_t screens = xcb_setup_roots_iterator(setup());
  // If the screen is not listed, `root_` stays XCB_NONE.
  for (int i = 0; i < screen_number && screens.rem; ++i) xcb_screen_next(&screens);
  if (screens.rem) root_ = screens.data->root;
}

bool XConnection::ok() const { return connection_ && xcb_connection_has_error(connection_.get()) == 0; }

xcb_atom_t XConnection::atom(const std::string& name) {
  // The search is linear, and a name that failed to intern is cached as XCB_ATOM_NONE too.
  for (const auto& [known, value] : atoms_)
    if (known == name) return value;
  XReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
      get(), xcb_intern_atom(get(), 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
  const xcb_atom_t value = reply ? reply->atom : XCB_ATOM_NONE;
  atoms_.emplace_back(name, value);
  return value;
}

std::string XConnection::property_bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  XReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(get(), xcb_get_property(get(), 0, window, property, type, 0, kPropertyLimit), nullptr));
  // Properties stored as 16 or 32-bit values are rejected rather than read as bytes.
  if (!reply || reply->format != 8) return {};
  const auto* data = static_cast<const char*>(xcb_get_property_value(reply.get()));
  return std::string(data, static_cast<std::size_t>(xcb_get_property_value_length(reply.get())));
}

std::vector<std::uint32_t> XConnection::property_words(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  XReply<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(get(), xcb_get_property(get(), 0, window, property, type, 0, kPropertyLimit), nullptr));
  if (!reply || reply->format != 32) return {};
  // The value length is in bytes, so 12 bytes give 3 words.
  const auto count = static_cast<std::size_t>(xcb_get_property_value_length(reply.get())) / 4;
  std::vector<std::uint32_t> words(count);
  // The words are copied out because the reply is freed when this returns.
  if (count) std::memcpy(words.data(), xcb_get_property_value(reply.get()), count * 4);
  return words;
}

std::optional<std::uint32_t> XConnection::property_word(xcb_window_t window, xcb_atom_t property, xcb_atom_t type) {
  std::vector<std::uint32_t> words = property_words(window, property, type);
  if (words.empty()) return std::nullopt;
  // Only the first value is used; any others are ignored.
  return words.front();
}

}  // namespace gscope::capture
