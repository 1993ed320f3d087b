#include "window_operations.hpp"

#include <algorithm>

#include "bridge_message.hpp"
#include "build_settings.hpp"

namespace gscope {
namespace {

bool is_window_label(std::string_view label) { return label == "main" || is_secondary_window_label(label); }

std::string checked_label(const json& args) {
  std::string label = read_label(args);
  if (!is_window_label(label)) throw CommandError("window label `" + label + "` is not one the application opens");
  return label;
}

// Missing or null: every window. Otherwise one of the application's labels.
std::optional<std::string> event_target(const json& args) {
  auto found = args.find("target");
  if (found == args.end() || found->is_null()) return std::nullopt;
  if (!found->is_string() || !is_window_label(found->get<std::string>())) {
    throw CommandError("event target must be `main`, `widget` or `radar`");
  }
  return found->get<std::string>();
}

template <typename T>
T option_or(const json& args, const char* key, T fallback) {
  auto found = args.find(key);
  if (found == args.end() || found->is_null()) return fallback;
  try {
    return found->get<T>();
  } catch (const json::exception&) {
    throw CommandError(std::string("invalid window option `") + key + "`");
  }
}

constexpr std::string_view window_operations_on_open_windows[] = {
    "window.focus", "window.unminimize", "window.close", "window.setTitle", "window.setAlwaysOnTop",
};

}  // namespace

bool WindowOperations::is_open(const std::string& label) const {
  auto open = backend_.list_windows();
  return std::find(open.begin(), open.end(), label) != open.end();
}

json WindowOperations::perform(std::string_view operation, const json& args, std::string_view) {
  if (operation == "event.emit") return emit(args);
  if (operation == "window.create") return create(args);
  if (operation == "window.exists") return is_open(checked_label(args));
  if (std::ranges::find(window_operations_on_open_windows, operation) != std::end(window_operations_on_open_windows)) {
    return on_open_window(operation, args);
  }
  if (operation == "app.exit") {
    backend_.exit_application(option_or(args, "code", 0));
    return nullptr;
  }
  if (operation == "app.restart") {
    backend_.restart_application();
    return nullptr;
  }
  if (operation == "app.version") return std::string(build::version);
  if (operation == "opener.open") return backend_.open_url(option_or<std::string>(args, "url", ""));
  throw CommandError("unknown shell operation `" + std::string(operation) + "`");
}

json WindowOperations::emit(const json& args) {
  std::string event = option_or<std::string>(args, "event", "");
  if (event.empty()) throw CommandError("event.emit needs an event name");
  std::optional<std::string> target = event_target(args);
  auto found = args.find("payload");
  backend_.emit_to(event_text(event, found == args.end() ? json() : *found), target ? &*target : nullptr);
  return nullptr;
}

json WindowOperations::create(const json& args) {
  WindowRequest request = read_window_request(args);
  if (is_open(request.label)) throw CommandError("a window labelled `" + request.label + "` already exists");
  return backend_.create_window(request);
}

json WindowOperations::on_open_window(std::string_view operation, const json& args) {
  std::string label = checked_label(args);
  // Read before the window is looked up, so that a bad call is refused the same either way.
  std::string title = option_or<std::string>(args, "title", "");
  bool always_on_top = option_or(args, "alwaysOnTop", false);
  if (!is_open(label)) return nullptr;  // already gone: nothing to do
  if (operation == "window.focus") {
    backend_.focus_window(label);
  } else if (operation == "window.unminimize") {
    backend_.unminimize_window(label);
  } else if (operation == "window.close") {
    close_requested(label);
  } else if (operation == "window.setTitle") {
    backend_.set_window_title(label, title);
  } else {
    backend_.set_window_always_on_top(label, always_on_top);
  }
  return nullptr;
}

void WindowOperations::close_requested(const std::string& label) {
  if (label != "main") {
    backend_.close_window(label);
    return;
  }
  shutdown_steps_.run();
  for (const char* helper : {"widget", "radar"}) {
    if (is_open(helper)) backend_.close_window(helper);
  }
  backend_.exit_application(0);
}

}  // namespace gscope
