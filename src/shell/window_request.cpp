/*
 * Reads the page's window-operation arguments from a JSON object and turns every missing, mistyped
 * or out-of-range value into a CommandError that names the option. `required`, `optional` and
 * `dimension` are the three readers. `read_window_request` uses them to fill a WindowRequest,
 * refusing any label other than `widget` or `radar` and any page other than `index.html` with at
 * most a query or fragment.
 */
#include "window_request.hpp"

namespace gscope {
namespace {

// Both failures, an absent key and a value of the wrong JSON type, end as CommandError naming the
// key, so callers handle one error type only.
template <typename T>
T required(const json& args, const char* key) {
  auto found = args.find(key);
  if (found == args.end()) throw CommandError(std::string("missing window option `") + key + "`");
  try {
    return found->get<T>();
  } catch (const json::exception&) {
    throw CommandError(std::string("invalid window option `") + key + "`");
  }
}

// An absent key and an explicit null both give nullopt. Any other value goes through `required`,
// so a present but mistyped value still throws instead of being ignored.
template <typename T>
std::optional<T> optional(const json& args, const char* key) {
  auto found = args.find(key);
  if (found == args.end() || found->is_null()) return std::nullopt;
  return required<T>(args, key);
}

// The value is read as a double so fractional JSON numbers are accepted, and it is range-checked
// before the int cast. Example: 640.7 gives 640, while -1 or 200000 throws. A missing or null
// value takes `fallback`.
int dimension(const json& args, const char* key, int fallback) {
  double value = optional<double>(args, key).value_or(fallback);
  if (value < 0 || value > 100000) throw CommandError(std::string("invalid window option `") + key + "`");
  return static_cast<int>(value);
}

}  // namespace

bool is_secondary_window_label(std::string_view label) { return label == "widget" || label == "radar"; }

std::string window_label_for_view(std::string_view view) {
  // For example, "radar" stays "radar", while "" or "settings" becomes "main".
  return is_secondary_window_label(view) ? std::string(view) : "main";
}

std::string read_label(const json& args) { return required<std::string>(args, "label"); }

WindowRequest read_window_request(const json& args) {
  WindowRequest request;
  request.label = read_label(args);
  // `main` is not among the accepted labels, so a request to create it is refused like any unknown
  // label.
  if (!is_secondary_window_label(request.label)) {
    throw CommandError("window label `" + request.label + "` is not one the application opens");
  }
  request.url = required<std::string>(args, "url");
  // Only the application's own page, with a query or fragment at most: no other asset, no
  // path below it, no scheme or host anywhere.
  bool index_page =
      request.url == "index.html" || request.url.starts_with("index.html?") || request.url.starts_with("index.html#");
  if (!index_page || request.url.find("://") != std::string::npos) {
    throw CommandError("window page must be the application's index.html");
  }
  request.title = optional<std::string>(args, "title").value_or("");
  // The fallback is the struct's own default, 800 by 600, so an absent width or height keeps it.
  request.width = dimension(args, "width", request.width);
  request.height = dimension(args, "height", request.height);
  request.min_width = dimension(args, "minWidth", 0);
  request.min_height = dimension(args, "minHeight", 0);
  // Position is not range-checked and stays unset when absent or null.
  if (auto x = optional<double>(args, "x")) request.x = static_cast<int>(*x);
  if (auto y = optional<double>(args, "y")) request.y = static_cast<int>(*y);
  request.always_on_top = optional<bool>(args, "alwaysOnTop").value_or(false);
  request.resizable = optional<bool>(args, "resizable").value_or(true);
  return request;
}

}  // namespace gscope
