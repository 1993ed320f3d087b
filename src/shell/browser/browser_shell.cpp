#include "browser_shell.hpp"

#include "bridge_message.hpp"
#include "build_settings.hpp"
#include "content_security_policy.hpp"
#include "http_session.hpp"
#include "websocket_session.hpp"
#include "window_request.hpp"

namespace gscope {
namespace {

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

int BrowserShell::run(const BridgeRouter& router, std::ostream& out) {
  router_ = &router;
  net::co_spawn(io_, accept_loop(), net::detached);
  out << "serving http://127.0.0.1:" << access_.port() << "/?key=" << access_.secret() << std::endl;
  io_.run();
  return exit_code_;
}

net::awaitable<void> BrowserShell::accept_loop() {
  for (;;) {
    tcp::socket socket = co_await acceptor_.async_accept(net::use_awaitable);
    net::co_spawn(io_, run_http_session(beast::tcp_stream(std::move(socket)), *this), net::detached);
  }
}

void BrowserShell::post(std::function<void()> task) { net::post(io_, std::move(task)); }

void BrowserShell::attach(const std::shared_ptr<WebSocketSession>& session) { sessions_.push_back(session); }

void BrowserShell::detach(const std::shared_ptr<WebSocketSession>& session) {
  std::erase_if(sessions_, [&](const auto& weak) {
    auto live = weak.lock();
    return !live || live == session;
  });
}

void BrowserShell::emit(std::string_view event, const json& payload) {
  post([this, text = event_text(event, payload)]() mutable { deliver(std::move(text), std::nullopt); });
}

void BrowserShell::exit(int code) {
  post([this, code] {
    exit_code_ = code;
    io_.stop();
  });
}

void BrowserShell::deliver(std::string text, std::optional<std::string> target) {
  // One shared buffer for every recipient of a broadcast.
  auto shared = std::make_shared<const std::string>(std::move(text));
  for (const auto& weak : sessions_) {
    if (auto session = weak.lock(); session && (!target || session->label() == *target)) session->send(shared);
  }
}

bool BrowserShell::window_open(std::string_view label) const {
  return std::any_of(sessions_.begin(), sessions_.end(), [&](const auto& weak) {
    auto session = weak.lock();
    return session && session->label() == label;
  });
}

json BrowserShell::perform(std::string_view operation, const json& args, std::string_view) {
  if (operation == "event.emit") {
    std::string event = args.value("event", "");
    if (event.empty()) throw CommandError("event.emit needs an event name");
    std::optional<std::string> target;
    if (auto found = args.find("target"); found != args.end() && found->is_string()) target = found->get<std::string>();
    deliver(event_text(event, args.value("payload", json())), target);
    return nullptr;
  }
  if (operation == "window.create") {
    WindowRequest request = read_window_request(args);
    if (window_open(request.label)) throw CommandError("a window labelled `" + request.label + "` already exists");
    // The host has no windows here: the page opens its own browser window.
    return json{{"openInBrowser", true}};
  }
  if (operation == "window.exists") return window_open(read_label(args));
  if (operation.starts_with("window.")) {
    std::string label = read_label(args);
    json command = args;
    command["op"] = operation.substr(std::string_view("window.").size());
    deliver(event_text("shell://window", command), label);
    return nullptr;
  }
  if (operation == "app.exit") {
    exit(args.value("code", 0));
    return nullptr;
  }
  if (operation == "app.restart") throw CommandError("restart is not available in browser mode; reload the page");
  if (operation == "app.version") return std::string(build::version);
  if (operation == "opener.open") return json{{"openInBrowser", true}};
  throw CommandError("unknown shell operation `" + std::string(operation) + "`");
}

}  // namespace gscope
