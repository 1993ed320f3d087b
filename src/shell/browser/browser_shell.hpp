// Browser mode: the host without GTK. A loopback HTTP server serves the embedded page and
// each page's WebSocket carries its commands, replies and events. One thread runs the
// server and plays the shell's event thread; background commands still use the pool.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "beast.hpp"
#include "bridge_router.hpp"
#include "browser_access.hpp"
#include "shell_control.hpp"
#include "waiting_connections.hpp"
#include "window_operations.hpp"

namespace gscope {

class WebSocketSession;

class BrowserShell final : public ShellControl, private WindowBackend {
 public:
  // Connections that have not shown the key yet, at most; a page needs two (its document
  // and its bridge) and shows the key at once.
  static constexpr std::size_t max_waiting_connections = 16;

  // Binds 127.0.0.1:`port` (0 = any free port) at once, so that the address is known
  // before the loop runs. Throws on a port that cannot be bound.
  explicit BrowserShell(unsigned short port);
  ~BrowserShell() override;

  // Prints the one line with the page's address to `out`, then serves until exit is
  // requested. Returns the exit code.
  int run(const BridgeRouter& router, std::ostream& out);

  // The page's shell operations; window operations go to the page of the window concerned.
  ShellOperations& operations() { return operations_; }

  // ShellControl
  void emit(std::string_view event, const json& payload) override;
  void exit(int code) override;
  void release_single_instance() override {}
  // A new process would serve at a new address and key the page cannot know.
  std::optional<std::string> restart_refusal() const override { return restart_unavailable_text; }
  static constexpr const char* restart_unavailable_text = "restart is not available in browser mode; reload the page";
  ShutdownSteps& shutdown_steps() override { return shutdown_steps_; }
  std::vector<std::string> page_origins() const override {
    const std::string port = std::to_string(access_.port());
    return {"http://127.0.0.1:" + port, "http://localhost:" + port};
  }

  // For the sessions, on the event thread.
  const BrowserAccess& access() const { return access_; }
  const std::string& content_security_policy() const { return content_security_policy_; }
  const BridgeRouter& router() const { return *router_; }
  WaitingConnections& waiting_connections() { return waiting_; }
  void attach(const std::shared_ptr<WebSocketSession>& session);
  void detach(const std::shared_ptr<WebSocketSession>& session);
  void post(std::function<void()> task);

 private:
  // WindowBackend
  std::vector<std::string> list_windows() const override;
  json create_window(const WindowRequest& request) override;
  void focus_window(const std::string& label) override { forward(label, {{"op", "focus"}}); }
  void unminimize_window(const std::string& label) override { forward(label, {{"op", "unminimize"}}); }
  void close_window(const std::string& label) override { forward(label, {{"op", "close"}}); }
  void set_window_title(const std::string& label, const std::string& title) override {
    forward(label, {{"op", "setTitle"}, {"title", title}});
  }
  void set_window_always_on_top(const std::string& label, bool always_on_top) override {
    forward(label, {{"op", "setAlwaysOnTop"}, {"alwaysOnTop", always_on_top}});
  }
  void emit_to(const std::string& event_text, const std::string* label) override;
  void exit_application(int code) override { exit(code); }
  void restart_application() override;
  json open_url(const std::string& url) override;

  net::awaitable<void> accept_loop();
  // After a failed accept: a short pause when descriptors ran out (the pending connection
  // stays queued, so retrying at once would only spin), none otherwise.
  net::awaitable<void> recover_from(const boost::system::error_code& error);
  // Hands a window operation to the page of the window `label`, which carries it out.
  void forward(const std::string& label, json operation);

  net::io_context io_;
  tcp::acceptor acceptor_;
  BrowserAccess access_;
  std::string content_security_policy_;
  const BridgeRouter* router_ = nullptr;
  std::vector<std::weak_ptr<WebSocketSession>> sessions_;
  WaitingConnections waiting_{max_waiting_connections};
  ShutdownSteps shutdown_steps_;
  // The updater's answers and download steps come from its own threads; emit is safe there.
  update::Updater updater_{update::built_in_updater_config(),
                           [this](std::string_view event, const json& payload) { emit(event, payload); }};
  WindowOperations operations_{*this, shutdown_steps_, &updater_};
  int exit_code_ = 0;
};

}  // namespace gscope
