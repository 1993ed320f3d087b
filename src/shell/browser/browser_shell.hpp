// Browser mode: the host without GTK. A loopback HTTP server serves the embedded page and
// each page's WebSocket carries its commands, replies and events. One thread runs the
// server and plays the shell's event thread; background commands still use the pool.
#pragma once

#include <functional>
#include <memory>
#include <ostream>
#include <vector>

#include "beast.hpp"
#include "bridge_router.hpp"
#include "browser_access.hpp"
#include "shell_control.hpp"

namespace gscope {

class WebSocketSession;

class BrowserShell final : public ShellControl, public ShellOperations {
 public:
  // Binds 127.0.0.1:`port` (0 = any free port) at once, so that the address is known
  // before the loop runs. Throws on a port that cannot be bound.
  explicit BrowserShell(unsigned short port);
  ~BrowserShell() override;

  // Prints the one line with the page's address to `out`, then serves until exit is
  // requested. Returns the exit code.
  int run(const BridgeRouter& router, std::ostream& out);

  // ShellControl
  void emit(std::string_view event, const json& payload) override;
  void exit(int code) override;
  void release_single_instance() override {}

  // ShellOperations
  json perform(std::string_view operation, const json& args, std::string_view from) override;

  // For the sessions, on the event thread.
  const BrowserAccess& access() const { return access_; }
  const std::string& content_security_policy() const { return content_security_policy_; }
  const BridgeRouter& router() const { return *router_; }
  void attach(const std::shared_ptr<WebSocketSession>& session);
  void detach(const std::shared_ptr<WebSocketSession>& session);
  void post(std::function<void()> task);

 private:
  net::awaitable<void> accept_loop();
  void deliver(std::string text, std::optional<std::string> target);
  bool window_open(std::string_view label) const;

  net::io_context io_;
  tcp::acceptor acceptor_;
  BrowserAccess access_;
  std::string content_security_policy_;
  const BridgeRouter* router_ = nullptr;
  std::vector<std::weak_ptr<WebSocketSession>> sessions_;
  int exit_code_ = 0;
};

}  // namespace gscope
