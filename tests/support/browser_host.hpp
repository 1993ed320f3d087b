// The real host in browser mode for one test, and a WebSocket client of its bridge: the
// faults these tests look for (a crash, a dead accept loop, a stalled queue) only show in
// the running program, never in a unit called on its own.
#pragma once
#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>  // Asio 1.74 uses std::exchange without including it
#include <vector>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/websocket.hpp>
#include <nlohmann/json.hpp>

#include "unique_fd.hpp"

namespace gscope::test {

struct browser_host_options {
  std::vector<std::pair<std::string, std::string>> environment;  // set in the host only
  long descriptor_limit = 0;                                     // RLIMIT_NOFILE; 0 keeps ours
};

// Starts GOALSCOPE-CN --serve and waits for its "serving" line; kills it on destruction.
class browser_host {
 public:
  explicit browser_host(browser_host_options options = {});
  ~browser_host();
  browser_host(const browser_host&) = delete;
  browser_host& operator=(const browser_host&) = delete;

  unsigned short port() const { return port_; }
  const std::string& key() const { return key_; }
  pid_t pid() const { return pid_; }
  // True while the process has not ended.
  bool running();
  // How it ended once it has: the signal that killed it, or 0.
  int end_signal() const { return end_signal_; }
  // The resident set of the process in kB, from /proc.
  long resident_kb() const;

 private:
  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::string key_;
  int end_signal_ = 0;
  UniqueFd stdout_;
  std::jthread drain_;
};

// One page's bridge connection. Each read waits at most its limit and reports nothing on a
// time-out, so a host that stopped answering fails the test instead of hanging it.
class bridge_client {
 public:
  using json = nlohmann::json;

  // Connects and completes the upgrade at `path` as the window `label` (the key is added).
  explicit bridge_client(const browser_host& host, const std::string& path = "/bridge",
                         const std::string& label = "main");

  void send_text(const std::string& text);
  void call(int id, const std::string& command, const json& args = json::object());
  // The next text from the host, or nothing within `limit`.
  std::optional<std::string> read_text(std::chrono::milliseconds limit);
  // The next reply (events skipped), or nothing within `limit`.
  std::optional<json> read_reply(std::chrono::milliseconds limit);

 private:
  boost::asio::io_context io_;
  boost::beast::websocket::stream<boost::asio::ip::tcp::socket> ws_{io_};
  boost::beast::flat_buffer buffer_;
};

// Connects a plain TCP socket to the host and completes nothing: a connection that holds a
// descriptor of the host without ever presenting the key. Empty when refused.
UniqueFd idle_connection(unsigned short port);
// Connects and sends one request with the key, reading nothing back: a connection the host,
// once it has accepted it, counts as the page's.
UniqueFd keyed_connection(const browser_host& host);
// How many descriptors the process `pid` holds open.
int open_descriptors(pid_t pid);

}  // namespace gscope::test
