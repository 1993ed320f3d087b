/*
 * Runs the desktop host on the GLib main loop. The constructor starts GTK and creates a WebKit
 * context with the app scheme and policy. It also installs handlers that route each window's
 * bridge messages to the router and its close requests to the window operations. run creates the
 * main window, watches for hand-overs from a second instance and for SIGINT and SIGTERM, and
 * blocks in the loop; afterwards it runs the shutdown steps and destroys the windows. Windows are
 * owned in a map keyed by label, and operations on an unknown label do nothing. Work from other
 * threads reaches the loop through post.
 */
#include "desktop_shell.hpp"

#include <glib-unix.h>

#include <csignal>
#include <memory>
#include <stdexcept>

#include "app_restart.hpp"
#include "app_scheme.hpp"
#include "bridge_message.hpp"
#include "build_settings.hpp"
#include "content_security_policy.hpp"

namespace gscope {
namespace {

WindowRequest main_window_request() {
  WindowRequest request;
  request.label = "main";
  request.url = "index.html";
  request.title = std::string(build::product_name);
  request.width = 1280;
  request.height = 820;
  request.min_width = 1024;
  request.min_height = 700;
  return request;
}

// Returning CONTINUE keeps the signal source alive; run removes both sources itself once the loop
// ends.
gboolean quit_loop(gpointer loop) {
  g_main_loop_quit(static_cast<GMainLoop*>(loop));
  return G_SOURCE_CONTINUE;
}

}  // namespace

// GTK has to start before the WebKit context is created; without a display the constructor throws
// and no shell exists.
DesktopShell::DesktopShell() : content_security_policy_(gscope::content_security_policy({})) {
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open a display (GTK could not start)");
  // The installed package's icon (hicolor theme); a window manager shows it beside the title.
  gtk_window_set_default_icon_name(std::string(build::bundle_identifier).c_str());
  context_.reset(webkit_web_context_new());
  register_app_scheme(context_.get(), content_security_policy_);
  loop_.reset(g_main_loop_new(nullptr, FALSE));
  // A reply may arrive on a pool thread, so it is posted back before touching WebKit.
  handlers_.message = [this](const std::string& label, std::string text, std::function<void(std::string)> reply) {
    router_->handle(text, label, [reply = std::move(reply)](std::string answer) mutable {
      // Background commands answer from a pool thread; WebKit must be called on ours.
      post([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
    });
  };
  handlers_.close_requested = [this](const std::string& label) { operations_.close_requested(label); };
}

// The body runs before members are destroyed, so windows go while the context and handlers they
// use still exist.
DesktopShell::~DesktopShell() {
  windows_.clear();
  if (hand_over_watch_ != 0) g_source_remove(hand_over_watch_);
}

// router_ and instance_ are set before the first window, whose messages need them.
int DesktopShell::run(const BridgeRouter& router, SingleInstance* instance) {
  router_ = &router;
  instance_ = instance;
  watch_hand_overs();
  // Assigning into the map means a request with an existing label replaces, and destroys, the
  // earlier window.
  create_window(main_window_request());
  // A termination signal ends the loop like closing the main window, so the shutdown steps
  // still stop what the host started (an ffmpeg encoder would otherwise outlive it).
  guint term_watch = g_unix_signal_add(SIGTERM, quit_loop, loop_.get());
  guint int_watch = g_unix_signal_add(SIGINT, quit_loop, loop_.get());
  g_main_loop_run(loop_.get());
  g_source_remove(term_watch);
  g_source_remove(int_watch);
  // However the loop ended (main closed, the page's exit, a restart), nothing may outlive it.
  shutdown_steps_.run();
  // Windows are destroyed here once the shutdown steps have run; the destructor's clear then finds
  // the map empty.
  windows_.clear();
  return exit_code_;
}

void DesktopShell::post(std::function<void()> task) {
  // GLib carries only a pointer, so the task moves to the heap. When called on the loop's own
  // thread, g_main_context_invoke_full may run it at once instead of queuing it.
  auto heap = std::make_unique<std::function<void()>>(std::move(task));
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        // A one-shot source: the task runs once and the destroy notify then frees it.
        return G_SOURCE_REMOVE;
      },
      heap.release(),  // owned by the GLib source from here; freed by the destroy notify below
      [](gpointer data) { std::unique_ptr<std::function<void()>> owned(static_cast<std::function<void()>*>(data)); });
}

void DesktopShell::watch_hand_overs() {
  if (!instance_) return;
  // The listen descriptor turns readable when another instance connects to hand over.
  hand_over_watch_ = g_unix_fd_add(
      instance_->listen_fd(), G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        auto* shell = static_cast<DesktopShell*>(self);
        // Only a successful hand-over raises the main window, which is restored before being
        // presented.
        if (shell->instance_->accept_hand_over()) shell->show_main();
        return G_SOURCE_CONTINUE;
      },
      this);
}

void DesktopShell::show_main() {
  if (DesktopWindow* main = find("main")) {
    main->unminimize();
    main->present();
  }
}

DesktopWindow* DesktopShell::find(const std::string& label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

std::vector<std::string> DesktopShell::list_windows() const {
  std::vector<std::string> labels;
  for (const auto& [label, window] : windows_) labels.push_back(label);
  return labels;
}

json DesktopShell::create_window(const WindowRequest& request) {
  // Returns null because a desktop window yields no result for the page.
  windows_[request.label] = std::make_unique<DesktopWindow>(context_.get(), request, handlers_);
  return nullptr;
}

void DesktopShell::focus_window(const std::string& label) {
  if (DesktopWindow* window = find(label)) window->present();
}

void DesktopShell::unminimize_window(const std::string& label) {
  if (DesktopWindow* window = find(label)) window->unminimize();
}

void DesktopShell::set_window_title(const std::string& label, const std::string& title) {
  if (DesktopWindow* window = find(label)) window->set_title(title);
}

void DesktopShell::set_window_always_on_top(const std::string& label, bool always_on_top) {
  if (DesktopWindow* window = find(label)) window->set_always_on_top(always_on_top);
}

void DesktopShell::close_window(const std::string& label) {
  // Destroying a window from inside one of its own signal handlers is unsafe; let it return.
  if (auto found = windows_.find(label); found != windows_.end()) {
    // Moving ownership into a shared_ptr lets the posted task hold the window; it is destroyed
    // when the task is freed, after the current handler returns.
    auto window = std::shared_ptr<DesktopWindow>(std::move(found->second));
    windows_.erase(found);
    post([window] {});
  }
}

void DesktopShell::emit_to(const std::string& text, const std::string* label) {
  for (auto& [window_label, window] : windows_) {
    if (!label || window_label == *label) window->deliver(text);
  }
}

void DesktopShell::emit(std::string_view event, const json& payload) {
  post([this, text = event_text(event, payload)] { emit_to(text, nullptr); });
}

void DesktopShell::exit(int code) {
  post([this, code] {
    exit_code_ = code;
    g_main_loop_quit(loop_.get());
  });
}

// Removing the watch first stops further hand-overs before the instance is released.
void DesktopShell::release_single_instance() {
  if (hand_over_watch_ != 0) {
    g_source_remove(hand_over_watch_);
    hand_over_watch_ = 0;
  }
  if (instance_) instance_->release();
}

void DesktopShell::restart_application() { gscope::restart_application(*this); }

json DesktopShell::open_url(const std::string& url) {
  // A failure becomes a command error naming the URL; success returns null.
  if (!open_in_default_browser(url)) throw CommandError("cannot open " + url + " in the default browser");
  return nullptr;
}

}  // namespace gscope
