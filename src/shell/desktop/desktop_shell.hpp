// The desktop shell: GTK 3 windows with WebKitGTK views on the embedded page. Everything
// here runs on GTK's main thread; other threads reach it through `post`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "desktop_window.hpp"
#include "glib_ptr.hpp"
#include "shell_control.hpp"
#include "single_instance.hpp"
#include "window_operations.hpp"

namespace gscope {

class DesktopShell final : public ShellControl, private WindowBackend {
 public:
  // Initialises GTK; throws std::runtime_error (e.g. no display) when it cannot.
  DesktopShell();
  ~DesktopShell() override;

  // Opens the main window and runs the event loop until exit. Returns the exit code.
  int run(const BridgeRouter& router, SingleInstance* instance);

  // The page's shell operations, carried out on this shell's windows.
  ShellOperations& operations() { return operations_; }

  // ShellControl
  void emit(std::string_view event, const json& payload) override;
  void exit(int code) override;
  void release_single_instance() override;
  ShutdownSteps& shutdown_steps() override { return shutdown_steps_; }

 private:
  // WindowBackend
  std::vector<std::string> list_windows() const override;
  json create_window(const WindowRequest& request) override;
  void focus_window(const std::string& label) override;
  void unminimize_window(const std::string& label) override;
  void close_window(const std::string& label) override;
  void set_window_title(const std::string& label, const std::string& title) override;
  void set_window_always_on_top(const std::string& label, bool always_on_top) override;
  void emit_to(const std::string& event_text, const std::string* label) override;
  void exit_application(int code) override { exit(code); }
  void restart_application() override;
  json open_url(const std::string& url) override;

  static void post(std::function<void()> task);
  DesktopWindow* find(const std::string& label);
  void show_main();
  void watch_hand_overs();

  std::string content_security_policy_;
  GObjectPtr<WebKitWebContext> context_;
  GMainLoopPtr loop_;
  const BridgeRouter* router_ = nullptr;
  SingleInstance* instance_ = nullptr;
  guint hand_over_watch_ = 0;
  ShutdownSteps shutdown_steps_;
  // The updater's answers and download steps come from its own threads; emit is safe there.
  update::Updater updater_{update::built_in_updater_config(),
                           [this](std::string_view event, const json& payload) { emit(event, payload); }};
  WindowOperations operations_{*this, shutdown_steps_, &updater_};
  WindowHandlers handlers_;
  std::map<std::string, std::unique_ptr<DesktopWindow>, std::less<>> windows_;
  int exit_code_ = 0;
};

}  // namespace gscope
