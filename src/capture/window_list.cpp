/*
 * Lists the windows a user can pick from the window manager's client list. A window is kept only
 * if it is viewable, typed normal or dialog (or untyped), on the current desktop or all desktops,
 * and not hidden. Each kept window's title, class name and size are read, and the entries are
 * sorted stably by class name, then title.
 */
#include "window_list.hpp"

#include <algorithm>

namespace gscope::capture {
namespace {

// The `_NET_WM_DESKTOP` value for a window on all desktops.
constexpr std::uint32_t kAllDesktops = 0xFFFFFFFF;

// A window without a type is a normal one (unless it is transient, which the manager then
// marks as a dialog itself).
bool pickable_type(XConnection& x, xcb_window_t window) {
  const std::vector<std::uint32_t> types = x.property_words(window, x.atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM);
  if (types.empty()) return true;
  const xcb_atom_t normal = x.atom("_NET_WM_WINDOW_TYPE_NORMAL"), dialog = x.atom("_NET_WM_WINDOW_TYPE_DIALOG");
  // One matching type is enough; for example, a window typed both utility and dialog is kept.
  return std::any_of(types.begin(), types.end(), [&](std::uint32_t t) { return t == normal || t == dialog; });
}

bool on_current_desktop(XConnection& x, xcb_window_t window, std::optional<std::uint32_t> current) {
  const std::optional<std::uint32_t> desktop = x.property_word(window, x.atom("_NET_WM_DESKTOP"), XCB_ATOM_CARDINAL);
  // A window with no desktop, or a manager with no current desktop, counts as shown everywhere.
  if (!desktop || !current || *desktop == kAllDesktops) return true;
  return *desktop == *current;
}

bool shown(XConnection& x, xcb_window_t window) {
  const std::vector<std::uint32_t> states = x.property_words(window, x.atom("_NET_WM_STATE"), XCB_ATOM_ATOM);
  const xcb_atom_t hidden = x.atom("_NET_WM_STATE_HIDDEN");
  // A window in the hidden state (minimised) is left out.
  return std::none_of(states.begin(), states.end(), [&](std::uint32_t s) { return s == hidden; });
}

std::string title_of(XConnection& x, xcb_window_t window) {
  std::string title = x.property_bytes(window, x.atom("_NET_WM_NAME"), x.atom("UTF8_STRING"));
  // Falls back to the older WM_NAME in any type when there is no UTF-8 name.
  if (title.empty()) title = x.property_bytes(window, XCB_ATOM_WM_NAME, XCB_ATOM_ANY);
  return title;
}

// WM_CLASS holds the instance and then the class name, each ending in a zero byte.
std::string app_of(XConnection& x, xcb_window_t window) {
  const std::string both = x.property_bytes(window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING);
  const std::size_t split = both.find('\0');
  // For example, "term\0Term\0" gives "Term"; text with no zero byte gives an empty name.
  if (split == std::string::npos) return {};
  std::string name = both.substr(split + 1);
  if (const std::size_t end = name.find('\0'); end != std::string::npos) name.resize(end);
  return name;
}

}  // namespace

json WindowEntry::to_json() const {
  return json{{"id", id}, {"title", title}, {"app", app}, {"width", width}, {"height", height}};
}

std::variant<std::vector<WindowEntry>, ListError> list_windows(XConnection& x) {
  if (!x.ok()) return ListError{"无法连接 X 服务器"};
  const xcb_atom_t client_list = x.atom("_NET_CLIENT_LIST");
  // A zero-length read only checks whether the property exists: an absent one has type None, which
  // is an error here, while an empty list gives no entries.
  XReply<xcb_get_property_reply_t> probe(xcb_get_property_reply(
      x.get(), xcb_get_property(x.get(), 0, x.root(), client_list, XCB_ATOM_WINDOW, 0, 0), nullptr));
  if (!probe || probe->type == XCB_ATOM_NONE) return ListError{"窗口管理器未提供窗口列表"};
  const std::vector<std::uint32_t> clients = x.property_words(x.root(), client_list, XCB_ATOM_WINDOW);
  const std::optional<std::uint32_t> current =
      x.property_word(x.root(), x.atom("_NET_CURRENT_DESKTOP"), XCB_ATOM_CARDINAL);
  std::vector<WindowEntry> entries;
  for (const xcb_window_t window : clients) {
    XReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(x.get(), xcb_get_window_attributes(x.get(), window), nullptr));
    // Unmapped or unviewable windows are skipped, as is a window whose attributes cannot be read.
    if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
    if (!pickable_type(x, window) || !on_current_desktop(x, window, current) || !shown(x, window)) continue;
    XReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(x.get(), xcb_get_geometry(x.get(), window), nullptr));
    if (!geometry) continue;  // closed while we looked
    entries.push_back({window, title_of(x, window), app_of(x, window), geometry->width, geometry->height});
  }
  // Entries are sorted even when they came from the manager in stacking or mapping order.
  sort_window_entries(entries);
  return entries;
}

void sort_window_entries(std::vector<WindowEntry>& entries) {
  // std::string compares as unsigned bytes through char_traits<char>::compare (memcmp).
  std::stable_sort(entries.begin(), entries.end(), [](const WindowEntry& a, const WindowEntry& b) {
    // For example, the app "B" sorts before "a", since byte 0x42 is less than 0x61; equal apps
    // fall back to the title.
    if (const int by_app = a.app.compare(b.app); by_app != 0) return by_app < 0;
    return a.title.compare(b.title) < 0;
  });
}

}  // namespace gscope::capture
