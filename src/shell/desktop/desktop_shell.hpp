// The desktop shell: GTK 3 windows with WebKitGTK views on the embedded page. Everything
// here runs on GTK's main thread; other threads reach it through `post`.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>

#include <webkit2/webkit2.h>

#include "bridge_router.hpp"
#include "desktop_window.hpp"
#include "shell_control.hpp"
#include "single_instance.hpp"

namespace gscope {

class DesktopShell final : public ShellControl, public ShellOperations {
 public:
  // Initialises GTK; throws std::runtime_error (e.g. no display) when it cannot.
  DesktopShell();
  ~DesktopShell() override;

  // Opens the main window and runs the event loop until exit. Returns the exit code.
  int run(const BridgeRouter& router, SingleInstance* instance);

  // ShellControl
  void emit(std::string_view event, const json& payload) override;
  void exit(int code) override;
  void release_single_instance() override;

  // ShellOperations
  json perform(std::string_view operation, const json& args, std::string_view from) override;

 private:
  static void post(std::function<void()> task);
  void open_window(const WindowRequest& request);
  DesktopWindow* find(const std::string& label);
  void deliver(const std::string& text, const std::string* target);
  void close_window(const std::string& label);
  void on_close_requested(const std::string& label);
  void show_main();
  void watch_hand_overs();

  std::string content_security_policy_;
  WebKitWebContext* context_ = nullptr;
  GMainLoop* loop_ = nullptr;
  const BridgeRouter* router_ = nullptr;
  SingleInstance* instance_ = nullptr;
  guint hand_over_watch_ = 0;
  WindowHandlers handlers_;
  std::map<std::string, std::unique_ptr<DesktopWindow>, std::less<>> windows_;
  int exit_code_ = 0;
};

}  // namespace gscope
