// GOALSCOPE-CN: the desktop application, or with --serve the same host for a browser.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include <boost/asio/thread_pool.hpp>

#include "bridge_router.hpp"
#include "browser/browser_shell.hpp"
#include "command_table.hpp"
#include "desktop/desktop_shell.hpp"
#include "single_instance.hpp"

namespace {

struct Options {
  bool serve = false;
  unsigned short port = 0;
};

// Browser mode is started by hand or by the tests, so a mistyped option there is an error.
std::optional<Options> parse_serve_options(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--serve") {
      options.serve = true;
    } else if (arg == "--port" && i + 1 < argc) {
      int port = std::atoi(argv[++i]);
      if (port < 0 || port > 65535) return std::nullopt;
      options.port = static_cast<unsigned short>(port);
    } else {
      return std::nullopt;
    }
  }
  return options;
}

// A desktop launcher may pass a file or an address; the application opens neither, and a
// second launch must still hand over, so such arguments are only noted.
void note_ignored_arguments(int argc, char** argv) {
  if (argc <= 1) return;
  std::string text = "ignoring arguments:";
  for (int i = 1; i < argc; ++i) text += std::string(" ") + argv[i];
  std::cerr << text << std::endl;
}

bool asks_for_browser_mode(int argc, char** argv) {
  return std::any_of(argv + 1, argv + argc, [](const char* arg) { return std::string_view(arg) == "--serve"; });
}

template <typename Shell, typename... RunArgs>
int serve_commands(Shell& shell, boost::asio::thread_pool& pool, RunArgs&&... run_args) {
  auto credentials = gscope::make_platform_credential_store();
  gscope::CommandRegistry registry = gscope::build_command_registry(shell, *credentials);
  gscope::CommandDispatcher dispatcher(registry, pool);
  gscope::BridgeRouter router(dispatcher, shell.operations());
  return shell.run(router, std::forward<RunArgs>(run_args)...);
}

// Ends the process without waiting for background commands still in flight (a request
// may wait up to its 20 s limit); nothing they could still do matters once we exit.
[[noreturn]] void end_process(int code) {
  std::fflush(stdout);
  std::fflush(stderr);
  std::_Exit(code);
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<Options> options = Options{};
  if (asks_for_browser_mode(argc, argv)) {
    options = parse_serve_options(argc, argv);
    if (!options) {
      std::cerr << "usage: GOALSCOPE-CN [--serve [--port N]]\n";
      return 2;
    }
  } else {
    note_ignored_arguments(argc, argv);
  }
  try {
    boost::asio::thread_pool pool(std::max(4u, std::thread::hardware_concurrency()));
    if (options->serve) {
      gscope::BrowserShell shell(options->port);
      end_process(serve_commands(shell, pool, std::cout));
    }
    auto [outcome, instance] = gscope::SingleInstance::acquire();
    if (outcome == gscope::SingleInstance::Outcome::HandedOver) return 0;
    gscope::DesktopShell shell;
    int code = serve_commands(shell, pool, instance.get());
    instance->release();
    end_process(code);
  } catch (const std::exception& error) {
    std::cerr << "error while running analyst assistant: " << error.what() << std::endl;
    return 1;
  }
}
