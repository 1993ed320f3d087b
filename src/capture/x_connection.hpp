// One connection to the X server, owned: the window list and every capture open their own,
// so a capture thread never shares a connection with a command. Replies and errors are freed
// by their owners.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <xcb/xcb.h>

namespace gscope::capture {

struct FreeDeleter {
  void operator()(void* p) const { std::free(p); }
};
template <typename T>
using XReply = std::unique_ptr<T, FreeDeleter>;

class XConnection {
 public:
  // Connects to $DISPLAY. Check `ok()`.
  XConnection();

  bool ok() const;
  xcb_connection_t* get() const { return connection_.get(); }
  xcb_window_t root() const { return root_; }
  const xcb_setup_t* setup() const { return xcb_get_setup(connection_.get()); }

  // The atom of `name` (interned once per connection and name).
  xcb_atom_t atom(const std::string& name);

  // A window property as bytes (empty when absent or on error), and as 32-bit values.
  std::string property_bytes(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  std::vector<std::uint32_t> property_words(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);
  std::optional<std::uint32_t> property_word(xcb_window_t window, xcb_atom_t property, xcb_atom_t type);

 private:
  struct Disconnect {
    void operator()(xcb_connection_t* c) const { xcb_disconnect(c); }
  };
  std::unique_ptr<xcb_connection_t, Disconnect> connection_;
  xcb_window_t root_ = XCB_NONE;
  std::vector<std::pair<std::string, xcb_atom_t>> atoms_;
};

}  // namespace gscope::capture
