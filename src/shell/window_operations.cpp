/*
 * Dispatches the page's shell operations by name through one fixed table. Immediate operations
 * return their answer through perform; the updater's deferred ones answer later through the
 * CommandReply given to start_deferred. Every operation checks its arguments before calling the
 * WindowBackend. Labels must be "main" or a secondary label, and options take their defaults when
 * missing or null. An operation on a valid but closed window does nothing. A close request for
 * "main", from the page or the user, runs the shutdown steps, closes any helper windows and exits
 * with code 0.
 */
#include "window_operations.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>

#include "bridge_message.hpp"
#include "build_settings.hpp"

namespace gscope {
namespace {

bool is_window_label(std::string_view label) { return label == "main" || is_secondary_window_label(label); }

// Any label outside the application's set throws, whether or not such a window is open.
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

// A missing or null key yields `fallback`. A key holding the wrong type becomes a CommandError
// instead of a json exception: {"alwaysOnTop": "yes"} reports "invalid window option
// `alwaysOnTop`".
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

}  // namespace

// Each entry has either `run` for an immediate answer, or a null `run` and a `start` for an answer
// given later. Names are compared exactly.
const WindowOperations::Entry WindowOperations::table_[] = {
    {"event.emit", &WindowOperations::emit},
    {"window.create", &WindowOperations::create},
    {"window.exists", &WindowOperations::exists},
    {"window.focus", &WindowOperations::focus},
    {"window.unminimize", &WindowOperations::unminimize},
    {"window.close", &WindowOperations::close},
    {"window.setTitle", &WindowOperations::set_title},
    {"window.setAlwaysOnTop", &WindowOperations::set_always_on_top},
    {"app.exit", &WindowOperations::exit},
    {"app.restart", &WindowOperations::restart},
    {"app.version", &WindowOperations::version},
    {"opener.open", &WindowOperations::open_url},
    {"updater.check", nullptr, &WindowOperations::updater_check},
    {"updater.downloadAndInstall", nullptr, &WindowOperations::updater_install},
    {"updater.policy", nullptr, &WindowOperations::updater_policy},
    {"updater.close", &WindowOperations::updater_close},
};

json WindowOperations::perform(std::string_view operation, const json& args, std::string_view) {
  for (const Entry& entry : table_) {
    if (entry.name != operation) continue;
    // A deferred operation reaching perform is refused, since its answer can only come through
    // start_deferred.
    if (entry.run == nullptr) throw CommandError("shell operation `" + std::string(operation) + "` answers later");
    return (this->*entry.run)(args);
  }
  throw CommandError("unknown shell operation `" + std::string(operation) + "`");
}

bool WindowOperations::start_deferred(std::string_view operation, const json& args, std::string_view,
                                      CommandReply& done) {
  for (const Entry& entry : table_) {
    // Entries without `start` are skipped, so immediate and unknown names both return false.
    if (entry.name != operation || entry.start == nullptr) continue;
    (this->*entry.start)(args, done);
    return true;
  }
  return false;
}

// Asks the backend every time, so the answer follows windows closed by the user too.
bool WindowOperations::is_open(const std::string& label) const {
  auto open = backend_.list_windows();
  return std::find(open.begin(), open.end(), label) != open.end();
}

// An invalid label throws, but a valid label whose window is closed gives no value.
std::optional<std::string> WindowOperations::open_window(const json& args) const {
  std::string label = checked_label(args);
  if (!is_open(label)) return std::nullopt;
  return label;
}

json WindowOperations::emit(const json& args) {
  std::string event = option_or<std::string>(args, "event", "");
  // A missing, null or empty event name is refused.
  if (event.empty()) throw CommandError("event.emit needs an event name");
  std::optional<std::string> target = event_target(args);
  auto found = args.find("payload");
  // A missing payload is sent as null, and no target reaches every window.
  backend_.emit_to(event_text(event, found == args.end() ? json() : *found), target ? &*target : nullptr);
  return nullptr;
}

json WindowOperations::create(const json& args) {
  WindowRequest request = read_window_request(args);
  // Checked here because the backend's create_window expects a label that is not open.
  if (is_open(request.label)) throw CommandError("a window labelled `" + request.label + "` already exists");
  return backend_.create_window(request);
}

json WindowOperations::exists(const json& args) { return is_open(checked_label(args)); }

json WindowOperations::focus(const json& args) {
  if (auto label = open_window(args)) backend_.focus_window(*label);
  return nullptr;
}

json WindowOperations::unminimize(const json& args) {
  if (auto label = open_window(args)) backend_.unminimize_window(*label);
  return nullptr;
}

json WindowOperations::close(const json& args) {
  // Uses the same path as the user closing the window, so closing "main" ends the application.
  if (auto label = open_window(args)) close_requested(*label);
  return nullptr;
}

json WindowOperations::set_title(const json& args) {
  // The title is read before the window check, so a non-string title throws even when the window
  // is closed.
  std::string title = option_or<std::string>(args, "title", "");
  if (auto label = open_window(args)) backend_.set_window_title(*label, title);
  return nullptr;
}

json WindowOperations::set_always_on_top(const json& args) {
  bool always_on_top = option_or(args, "alwaysOnTop", false);
  if (auto label = open_window(args)) backend_.set_window_always_on_top(*label, always_on_top);
  return nullptr;
}

json WindowOperations::exit(const json& args) {
  backend_.exit_application(option_or(args, "code", 0));
  return nullptr;
}

json WindowOperations::restart(const json&) {
  backend_.restart_application();
  return nullptr;
}

json WindowOperations::version(const json&) { return std::string(build::version); }

json WindowOperations::open_url(const json& args) { return backend_.open_url(option_or<std::string>(args, "url", "")); }

// Throws CommandError when this table was given no updater.
update::Updater& WindowOperations::updater() const {
  if (updater_ == nullptr) throw CommandError("the updater is not available in this shell");
  return *updater_;
}

void WindowOperations::updater_check(const json& args, CommandReply& done) {
  auto limit = std::chrono::milliseconds(option_or<std::int64_t>(args, "timeoutMs", 20000));
  updater().check(limit, std::move(done));
}

void WindowOperations::updater_install(const json& args, CommandReply& done) {
  auto handle = option_or<std::int64_t>(args, "handle", 0);
  updater().download_and_install(handle, std::move(done));
}

void WindowOperations::updater_policy(const json&, CommandReply& done) { updater().policy(std::move(done)); }

json WindowOperations::updater_close(const json& args) {
  updater().close(option_or<std::int64_t>(args, "handle", 0));
  return nullptr;
}

// A window other than "main" is only closed. For "main" the shutdown steps run first, then
// "widget" and "radar" are closed if open, and only then does the application exit.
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
