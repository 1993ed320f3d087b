#pragma once
#include <chrono>
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "accounts/demo_accounts.hpp"
#include "matchday/matchday_options.hpp"

namespace gscope::standin {

struct standin_options {
  unsigned short port = 0;           // 0: any free port
  std::string db_path = ":memory:";  // SQLite file, created on first run
  std::uint64_t seed = 1;            // makes generated data repeatable
  std::chrono::seconds token_ttl{3600};
  std::chrono::seconds refresh_ttl{30 * 24 * 3600};
  std::chrono::seconds code_ttl{600};  // e-mail codes and cross-side activation codes
  unsigned rate_limit = 0;             // requests per token and 10 s window; 0: off
  bool test_routes = false;
  std::string update_dir;  // manifest.json, policy.json and packages the update server serves
  std::string
      stream_dir;  // where the agent's relay writes its recordings ("" = a private temp folder)
  demo_passwords demo{"demo123456", "expert123456"};  // printed at start so people can sign in
  matchday_options matchday;  // the simulated match day: its start and speed
};

// Reads the command line. Returns nothing when the program should stop at once with
// exit_code (after --help, or after a usage error that was written to err).
struct parsed_options {
  std::optional<standin_options> options;
  int exit_code = 0;
};
parsed_options parse_options(int argc, const char* const argv[], std::ostream& out,
                             std::ostream& err);

}  // namespace gscope::standin
