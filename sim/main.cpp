// goalscope-standin: the platform's services on 127.0.0.1 for development, demos and tests.

#include <sodium.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <stdexcept>
#include <string>

#include "accounts/demo_accounts.hpp"
#include "feed/live_service.hpp"
#include "net/listener.hpp"
#include "net/shared_state.hpp"
#include "routes/routes.hpp"
#include "standin_options.hpp"

namespace {

using namespace gscope::standin;

// The start-up text goes out in one write: a reader that sees the listening line then has
// the account lines too (a pipe write of this size is atomic).
void announce(unsigned short port, const std::vector<demo_account>& accounts) {
  std::string text = "listening http://127.0.0.1:" + std::to_string(port) + "\n";
  for (const auto& a : accounts)
    text += "demo account " + a.account + " password " + a.password + " role " + a.role + "\n";
  std::cout.flush();
  std::string_view rest = text;
  while (!rest.empty()) {
    auto n = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) throw std::runtime_error("cannot write to standard output");
    rest.remove_prefix(static_cast<std::size_t>(n));
  }
}

int serve(const standin_options& options) {
  // The state outlives the io_context, whose destructor still holds suspended sessions.
  shared_state state(options);
  asio::io_context ioc{1};
  listener server(ioc, options.port);
  state.port = server.port();
  auto demo =
      seed_demo_accounts(state.db, state.accounts, state.applications, state.wallets, options.demo);
  add_all_routes(state.routes, options);
  start_live_service(ioc, state);

  asio::signal_set stop_signals(ioc, SIGINT, SIGTERM);
  stop_signals.async_wait([&](const beast::error_code&, int) { ioc.stop(); });
  server.start(state);
  announce(server.port(), demo);
  ioc.run();
  return 0;
}

}  // namespace

int main(int argc, char* argv[]) {
  auto parsed = parse_options(argc, argv, std::cout, std::cerr);
  if (!parsed.options) return parsed.exit_code;
  if (sodium_init() < 0) {
    std::cerr << "goalscope-standin: libsodium failed to initialise\n";
    return 1;
  }
  try {
    return serve(*parsed.options);
  } catch (const std::exception& e) {
    std::cerr << "goalscope-standin: " << e.what() << std::endl;
    return 1;
  }
}
