#include "desktop_shell.hpp"

#include <glib-unix.h>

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

}  // namespace

DesktopShell::DesktopShell() : content_security_policy_(gscope::content_security_policy({})) {
  if (!gtk_init_check(nullptr, nullptr)) throw std::runtime_error("cannot open a display (GTK could not start)");
  context_ = webkit_web_context_new();
  register_app_scheme(context_, content_security_policy_);
  loop_ = g_main_loop_new(nullptr, FALSE);
  handlers_.message = [this](const std::string& label, std::string text, std::function<void(std::string)> reply) {
    router_->handle(text, label, [reply = std::move(reply)](std::string answer) mutable {
      // Background commands answer from a pool thread; WebKit must be called on ours.
      post([reply = std::move(reply), answer = std::move(answer)] { reply(answer); });
    });
  };
  handlers_.close_requested = [this](const std::string& label) { on_close_requested(label); };
}

DesktopShell::~DesktopShell() {
  windows_.clear();
  if (hand_over_watch_ != 0) g_source_remove(hand_over_watch_);
  if (loop_) g_main_loop_unref(loop_);
  if (context_) g_object_unref(context_);
}

int DesktopShell::run(const BridgeRouter& router, SingleInstance* instance) {
  router_ = &router;
  instance_ = instance;
  watch_hand_overs();
  open_window(main_window_request());
  g_main_loop_run(loop_);
  windows_.clear();
  return exit_code_;
}

void DesktopShell::post(std::function<void()> task) {
  auto* heap = new std::function<void()>(std::move(task));  // owned by the GLib source below
  g_main_context_invoke_full(
      nullptr, G_PRIORITY_DEFAULT,
      [](gpointer data) -> gboolean {
        (*static_cast<std::function<void()>*>(data))();
        return G_SOURCE_REMOVE;
      },
      heap, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

void DesktopShell::watch_hand_overs() {
  if (!instance_) return;
  hand_over_watch_ = g_unix_fd_add(
      instance_->listen_fd(), G_IO_IN,
      [](gint, GIOCondition, gpointer self) -> gboolean {
        auto* shell = static_cast<DesktopShell*>(self);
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

void DesktopShell::open_window(const WindowRequest& request) {
  windows_[request.label] = std::make_unique<DesktopWindow>(context_, request, handlers_);
}

DesktopWindow* DesktopShell::find(const std::string& label) {
  auto found = windows_.find(label);
  return found == windows_.end() ? nullptr : found->second.get();
}

void DesktopShell::close_window(const std::string& label) {
  // Destroying a window from inside one of its own signal handlers is unsafe; let it return.
  if (auto found = windows_.find(label); found != windows_.end()) {
    auto window = std::shared_ptr<DesktopWindow>(std::move(found->second));
    windows_.erase(found);
    post([window] {});
  }
}

void DesktopShell::on_close_requested(const std::string& label) {
  if (label != "main") {
    close_window(label);
    return;
  }
  // Closing the main window ends the application and everything it started.
  close_window("widget");
  close_window("radar");
  exit(0);
}

void DesktopShell::deliver(const std::string& text, const std::string* target) {
  for (auto& [label, window] : windows_) {
    if (!target || label == *target) window->deliver(text);
  }
}

void DesktopShell::emit(std::string_view event, const json& payload) {
  post([this, text = event_text(event, payload)] { deliver(text, nullptr); });
}

void DesktopShell::exit(int code) {
  post([this, code] {
    exit_code_ = code;
    g_main_loop_quit(loop_);
  });
}

void DesktopShell::release_single_instance() {
  if (hand_over_watch_ != 0) {
    g_source_remove(hand_over_watch_);
    hand_over_watch_ = 0;
  }
  if (instance_) instance_->release();
}

json DesktopShell::perform(std::string_view operation, const json& args, std::string_view) {
  if (operation == "event.emit") {
    std::string event = args.value("event", "");
    if (event.empty()) throw CommandError("event.emit needs an event name");
    auto target = args.find("target");
    std::string target_label = target != args.end() && target->is_string() ? target->get<std::string>() : "";
    deliver(event_text(event, args.value("payload", json())), target_label.empty() ? nullptr : &target_label);
    return nullptr;
  }
  if (operation == "window.create") {
    WindowRequest request = read_window_request(args);
    if (find(request.label)) throw CommandError("a window labelled `" + request.label + "` already exists");
    open_window(request);
    return nullptr;
  }
  if (operation == "window.exists") return find(read_label(args)) != nullptr;
  if (operation.starts_with("window.")) {
    DesktopWindow* window = find(read_label(args));
    if (!window) return nullptr;  // already gone: nothing to do
    if (operation == "window.focus") {
      window->present();
    } else if (operation == "window.unminimize") {
      window->unminimize();
    } else if (operation == "window.close") {
      on_close_requested(window->label());
    } else if (operation == "window.setTitle") {
      window->set_title(args.value("title", ""));
    } else if (operation == "window.setAlwaysOnTop") {
      window->set_always_on_top(args.value("alwaysOnTop", false));
    } else {
      throw CommandError("unknown shell operation `" + std::string(operation) + "`");
    }
    return nullptr;
  }
  if (operation == "app.exit") {
    exit(args.value("code", 0));
    return nullptr;
  }
  if (operation == "app.restart") {
    restart_application(*this);
    return nullptr;
  }
  if (operation == "app.version") return std::string(build::version);
  if (operation == "opener.open") {
    std::string url = args.value("url", "");
    if (!open_in_default_browser(url)) throw CommandError("cannot open " + url + " in the default browser");
    return nullptr;
  }
  throw CommandError("unknown shell operation `" + std::string(operation) + "`");
}

}  // namespace gscope
