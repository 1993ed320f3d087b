/*
 * Runs browser mode's host on one io_context thread. The constructor binds a loopback acceptor,
 * then derives the run's key and a content-security policy that allows WebSockets back to the
 * bound port. run starts the accept coroutine, prints the address and blocks until a signal or
 * exit stops the loop, then runs the shutdown steps. Each accepted connection is counted as
 * waiting and handed to an HTTP session. Sessions that upgrade attach here as weak pointers, so
 * broadcasts and window operations skip pages that have gone, and tasks from other threads reach
 * the loop through post.
 */
#include "browser_shell.hpp"

#include <csignal>

#include <boost/asio/signal_set.hpp>

#include "bridge_message.hpp"
#include "build_settings.hpp"
#include "content_security_policy.hpp"
#include "http_session.hpp"
#include "websocket_session.hpp"

namespace gscope {
namespace {

// Binding only to IPv4 loopback keeps other machines out. reuse_address lets the port be bound
// again while earlier connections on it linger in TIME_WAIT.
tcp::acceptor bound_acceptor(net::io_context& io, unsigned short port) {
  tcp::acceptor acceptor(io);
  tcp::endpoint endpoint(net::ip::make_address_v4("127.0.0.1"), port);
  acceptor.open(endpoint.protocol());
  acceptor.set_option(net::socket_base::reuse_address(true));
  acceptor.bind(endpoint);
  acceptor.listen();
  return acceptor;
}

}  // namespace

BrowserShell::BrowserShell(unsigned short port)
    : acceptor_(bound_acceptor(io_, port)),
      access_(BrowserAccess::fresh_secret(), acceptor_.local_endpoint().port()),
      content_security_policy_(gscope::content_security_policy({"ws://127.0.0.1:" + std::to_string(access_.port())})) {}

BrowserShell::~BrowserShell() = default;

// router_ must be set before io_.run, because sessions reach it through router() as soon as they
// handle a message.
int BrowserShell::run(const BridgeRouter& router, std::ostream& out) {
  router_ = &router;
  net::co_spawn(io_, accept_loop(), net::detached);
  // A termination signal stops the loop, so the shutdown steps below still stop what the
  // host started (an ffmpeg encoder would otherwise outlive it).
  net::signal_set stop_signals(io_, SIGINT, SIGTERM);
  stop_signals.async_wait([this](const boost::system::error_code& error, int) {
    if (!error) io_.stop();
  });
  // The key travels in the query once; the first page load that presents it turns it into a cookie
  // for later requests.
  out << "serving http://127.0.0.1:" << access_.port() << "/?key=" << access_.secret() << std::endl;
  io_.run();
  // Reached however the loop stopped: by a signal or by exit.
  shutdown_steps_.run();
  return exit_code_;
}

net::awaitable<void> BrowserShell::accept_loop() {
  // An accept that fails (descriptors exhausted, a connection reset before it was taken)
  // must never end the loop: the page could then never reconnect.
  for (;;) {
    boost::system::error_code error;
    tcp::socket socket = co_await acceptor_.async_accept(net::redirect_error(net::use_awaitable, error));
    // operation_aborted means the acceptor itself was closed or cancelled, the only error that
    // ends the loop.
    if (error == net::error::operation_aborted) co_return;
    if (error) {
      co_await recover_from(error);
      continue;
    }
    auto stream = std::make_shared<beast::tcp_stream>(std::move(socket));
    // Counting the connection before its session starts puts an idle connection under the cap at
    // once; admitting may close the oldest waiting one.
    waiting_.admit(stream);
    net::co_spawn(io_, run_http_session(std::move(stream), *this), net::detached);
  }
}

net::awaitable<void> BrowserShell::recover_from(const boost::system::error_code& error) {
  // Any other error returns at once, and the loop retries straight away.
  if (error != net::error::no_descriptors && error != boost::system::errc::too_many_files_open_in_system) co_return;
  net::steady_timer pause(io_, std::chrono::milliseconds(100));
  co_await pause.async_wait(net::use_awaitable);
}

void BrowserShell::post(std::function<void()> task) { net::post(io_, std::move(task)); }

void BrowserShell::attach(const std::shared_ptr<WebSocketSession>& session) { sessions_.push_back(session); }

void BrowserShell::detach(const std::shared_ptr<WebSocketSession>& session) {
  // Also prunes entries whose session has already expired.
  std::erase_if(sessions_, [&](const auto& weak) {
    auto live = weak.lock();
    return !live || live == session;
  });
}

void BrowserShell::emit(std::string_view event, const json& payload) {
  // The text is built on the caller's thread; emit_to runs on the loop thread, so sessions_ is
  // only walked there.
  post([this, text = event_text(event, payload)] { emit_to(text, nullptr); });
}

void BrowserShell::exit(int code) {
  post([this, code] {
    exit_code_ = code;
    io_.stop();
  });
}

// A null label broadcasts. Otherwise every live session with that label receives the text, and
// with none nothing is sent.
void BrowserShell::emit_to(const std::string& text, const std::string* label) {
  // One shared buffer for every recipient of a broadcast.
  auto shared = std::make_shared<const std::string>(text);
  for (const auto& weak : sessions_) {
    if (auto session = weak.lock(); session && (!label || session->label() == *label)) session->send(shared);
  }
}

std::vector<std::string> BrowserShell::list_windows() const {
  std::vector<std::string> labels;
  for (const auto& weak : sessions_) {
    // Expired entries are skipped here but removed only by detach.
    if (auto session = weak.lock()) labels.push_back(session->label());
  }
  return labels;
}

json BrowserShell::create_window(const WindowRequest&) {
  // The host has no windows here: the page opens its own browser window.
  return json{{"openInBrowser", true}};
}

void BrowserShell::forward(const std::string& label, json operation) {
  // The label goes inside the operation, and only that label's sessions receive it.
  operation["label"] = label;
  emit_to(event_text("shell://window", operation), &label);
}

// restart_refusal reports this same text in advance.
void BrowserShell::restart_application() { throw CommandError(restart_unavailable_text); }

json BrowserShell::open_url(const std::string&) { return json{{"openInBrowser", true}}; }

}  // namespace gscope
