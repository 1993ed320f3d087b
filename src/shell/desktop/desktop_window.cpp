#include "desktop_window.hpp"

#include <cstdlib>

#include <nlohmann/json.hpp>

#include "app_scheme.hpp"
#include "glib_ptr.hpp"
#include "media_permission.hpp"

namespace gscope {
namespace {

bool is_web_address(std::string_view uri) { return uri.starts_with("https://") || uri.starts_with("http://"); }

void apply_geometry(GtkWindow* window, const WindowRequest& request) {
  gtk_window_set_title(window, request.title.c_str());
  gtk_window_set_default_size(window, request.width, request.height);
  if (request.min_width > 0 || request.min_height > 0) {
    GdkGeometry hints{};
    hints.min_width = request.min_width;
    hints.min_height = request.min_height;
    gtk_window_set_geometry_hints(window, nullptr, &hints, GDK_HINT_MIN_SIZE);
  }
  if (request.x && request.y) gtk_window_move(window, *request.x, *request.y);
  gtk_window_set_keep_above(window, request.always_on_top);
  gtk_window_set_resizable(window, request.resizable);
}

}  // namespace

bool open_in_default_browser(const std::string& uri) {
  if (!is_web_address(uri)) return false;
  // GIO starts the handler with an argument vector; the address never meets a shell.
  return g_app_info_launch_default_for_uri(uri.c_str(), nullptr, nullptr);
}

DesktopWindow::DesktopWindow(WebKitWebContext* context, const WindowRequest& request, const WindowHandlers& handlers)
    : label_(request.label), handlers_(handlers) {
  GObjectPtr<WebKitUserContentManager> content(webkit_user_content_manager_new());
  webkit_user_content_manager_register_script_message_handler_with_reply(content.get(), "gscope", nullptr);
  g_signal_connect(content.get(), "script-message-with-reply-received::gscope", G_CALLBACK(on_message), this);

  // By default WebKit lets a page start sound only from a click: an audio context made or
  // resumed elsewhere stays suspended, and the studio's mixer (made after the awaits of a push
  // start) would then feed the push nothing. The window only ever shows the application's pages.
  GObjectPtr<WebKitWebsitePolicies> policies(
      webkit_website_policies_new_with_policies("autoplay", WEBKIT_AUTOPLAY_ALLOW, nullptr));
  view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context, "user-content-manager",
                                       content.get(), "website-policies", policies.get(), nullptr));
  WebKitSettings* settings = webkit_web_view_get_settings(view_);
  webkit_settings_set_enable_write_console_messages_to_stdout(settings,
                                                              std::getenv("GSCOPE_WEBVIEW_CONSOLE") != nullptr);
  webkit_settings_set_javascript_can_open_windows_automatically(settings, false);
  g_signal_connect(view_, "decide-policy", G_CALLBACK(on_decide_policy), this);
  // Media streams are on by default; the camera and microphone still wait for this answer.
  g_signal_connect(view_, "permission-request", G_CALLBACK(answer_permission_request), this);

  window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  apply_geometry(GTK_WINDOW(window_), request);
  gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
  g_signal_connect(window_, "delete-event", G_CALLBACK(on_delete), this);

  std::string uri = std::string(app_origin) + "/" + request.url;
  webkit_web_view_load_uri(view_, uri.c_str());
  gtk_widget_show_all(window_);
}

DesktopWindow::~DesktopWindow() {
  g_signal_handlers_disconnect_by_data(window_, this);
  g_signal_handlers_disconnect_by_data(view_, this);
  g_signal_handlers_disconnect_by_data(webkit_web_view_get_user_content_manager(view_), this);
  gtk_widget_destroy(window_);
}

void DesktopWindow::deliver(const std::string& event_text) {
  // The event travels as a JS string literal; JSON string syntax is one.
  std::string script = "window.__gscopeReceive && window.__gscopeReceive(" +
                       nlohmann::json(event_text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ")";
  webkit_web_view_evaluate_javascript(view_, script.c_str(), -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void DesktopWindow::present() { gtk_window_present(GTK_WINDOW(window_)); }

void DesktopWindow::unminimize() { gtk_window_deiconify(GTK_WINDOW(window_)); }

void DesktopWindow::set_title(const std::string& title) { gtk_window_set_title(GTK_WINDOW(window_), title.c_str()); }

void DesktopWindow::set_always_on_top(bool on_top) { gtk_window_set_keep_above(GTK_WINDOW(window_), on_top); }

gboolean DesktopWindow::on_delete(GtkWidget*, GdkEvent*, gpointer self) {
  auto* window = static_cast<DesktopWindow*>(self);
  window->handlers_.close_requested(window->label_);
  return TRUE;  // the shell destroys the window itself
}

gboolean DesktopWindow::on_message(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply,
                                   gpointer self) {
  auto* window = static_cast<DesktopWindow*>(self);
  // Only the application's own page may call the host.
  const gchar* uri = webkit_web_view_get_uri(window->view_);
  if (uri == nullptr || !is_app_uri(uri) || !jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "bridge refused: not the application's page");
    return TRUE;
  }
  GCharPtr text(jsc_value_to_string(value));
  auto context = glib_shared<g_object_unref>(JSC_CONTEXT(g_object_ref(jsc_value_get_context(value))));
  // Held by the callback: a reply that is never answered is still released with it.
  auto held = glib_shared<webkit_script_message_reply_unref>(webkit_script_message_reply_ref(reply));
  auto answer = [held, context](std::string reply_text) {
    GObjectPtr<JSCValue> result(jsc_value_new_string(context.get(), reply_text.c_str()));
    webkit_script_message_reply_return_value(held.get(), result.get());
  };
  window->handlers_.message(window->label_, text.get(), answer);
  return TRUE;
}

gboolean DesktopWindow::on_decide_policy(WebKitWebView*, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                                         gpointer) {
  if (type == WEBKIT_POLICY_DECISION_TYPE_RESPONSE) return FALSE;
  auto* action = webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
  std::string uri = webkit_uri_request_get_uri(webkit_navigation_action_get_request(action));
  if (type == WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION && is_app_uri(uri)) {
    webkit_policy_decision_use(decision);
    return TRUE;
  }
  // Links away from the application and new windows open in the user's browser instead.
  webkit_policy_decision_ignore(decision);
  if (webkit_navigation_action_is_user_gesture(action)) open_in_default_browser(uri);
  return TRUE;
}

}  // namespace gscope
