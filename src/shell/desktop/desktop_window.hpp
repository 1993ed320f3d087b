// One application window: a GTK window holding a web view on the application's scheme,
// with the bridge's script-message handler and the navigation rules.
#pragma once

#include <functional>
#include <string>

#include <webkit2/webkit2.h>

#include "window_request.hpp"

namespace gscope {

struct WindowHandlers {
  // A bridge message from this window's page; `reply` answers its promise (main thread).
  std::function<void(const std::string& label, std::string text, std::function<void(std::string)> reply)> message;
  // The user asked to close this window.
  std::function<void(const std::string& label)> close_requested;
};

class DesktopWindow {
 public:
  DesktopWindow(WebKitWebContext* context, const WindowRequest& request, const WindowHandlers& handlers);
  ~DesktopWindow();
  DesktopWindow(const DesktopWindow&) = delete;
  DesktopWindow& operator=(const DesktopWindow&) = delete;

  const std::string& label() const { return label_; }

  // Hands an event text to the page's receiver.
  void deliver(const std::string& event_text);
  void present();
  void unminimize();
  void set_title(const std::string& title);
  void set_always_on_top(bool on_top);

 private:
  static gboolean on_delete(GtkWidget*, GdkEvent*, gpointer self);
  static gboolean on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                             gpointer self);
  static gboolean on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                   gpointer self);

  std::string label_;
  const WindowHandlers& handlers_;
  GtkWidget* window_;  // owned by GTK's toplevel list; destroyed in the destructor
  WebKitWebView* view_;
};

// Opens an http(s) address in the user's default browser; false for anything else.
bool open_in_default_browser(const std::string& uri);

}  // namespace gscope
