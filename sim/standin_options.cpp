#include "standin_options.hpp"

#include <boost/program_options.hpp>

#include <optional>
#include <ostream>
#include <string>

#include "matchday/utc_time.hpp"

namespace gscope::standin {

namespace po = boost::program_options;

namespace {

// Numbers are read signed and checked here: Boost's conversion to unsigned types would turn
// "-5" into a huge value instead of refusing it.
struct numbers {
  long long port = 0;
  long long token_ttl = 0;
  long long refresh_ttl = 0;
  long long code_ttl = 0;
  long long rate_limit = 0;
};

// po::value keeps pointers into o and n, so both must stay alive until notify has run. Each
// default is taken from o's starting value, so token-ttl shows 3600.
po::options_description describe(standin_options& o, numbers& n) {
  po::options_description d("goalscope-standin: stand-in platform services on 127.0.0.1");
  d.add_options()("help", "show this text")("port", po::value(&n.port)->default_value(o.port),
                                            "port to listen on (0: any free port)")(
      "db", po::value(&o.db_path)->default_value(o.db_path),
      "SQLite database file, created on first run (default: in memory)")(
      "seed", po::value(&o.seed)->default_value(o.seed), "seed of the generated data")(
      "token-ttl", po::value(&n.token_ttl)->default_value(o.token_ttl.count()),
      "access token lifetime in seconds")(
      "refresh-ttl", po::value(&n.refresh_ttl)->default_value(o.refresh_ttl.count()),
      "refresh token lifetime in seconds")(
      "code-ttl", po::value(&n.code_ttl)->default_value(o.code_ttl.count()),
      "lifetime of e-mail codes and cross-side activation codes in seconds")(
      "rate-limit", po::value(&n.rate_limit)->default_value(o.rate_limit),
      "requests allowed per token in each 10 s window (0: unlimited)")(
      "test-routes", po::bool_switch(&o.test_routes), "enable the /__test routes for tests")(
      "update-dir", po::value(&o.update_dir),
      "folder whose manifest.json, policy.json and packages the update server serves")(
      "stream-dir", po::value(&o.stream_dir),
      "folder where the cloud agent's relay writes one WebM file per stream (default: a new private "
      "folder under the temporary directory)")("demo-user-password",
                                               po::value(&o.demo.user)->default_value(o.demo.user),
                                               "password of the demo user account")(
      "demo-expert-password", po::value(&o.demo.expert)->default_value(o.demo.expert),
      "password of the demo certified-expert account");
  // start-time has no default. An empty string means the day starts now, and check parses the
  // value only when it is non-empty.
  d.add_options()("start-time", po::value(&o.matchday.start_time),
                  "simulated start of the match day, a UTC time such as 2025-05-10T12:00:00Z "
                  "(default: now); with the seed it fixes the whole day")(
      "speed", po::value(&o.matchday.speed)->default_value(o.matchday.speed),
      "simulated seconds per real second (0 stops the clock)");
  return d;
}

// The first rule the options break, or nothing.
std::optional<std::string> check(const numbers& n, const standin_options& o) {
  // Leap days are ignored, so ten years is 315,360,000 seconds.
  constexpr long long ten_years = 10LL * 365 * 24 * 3600;
  if (n.port < 0 || n.port > 65535) return "--port must be 0 to 65535";
  if (n.token_ttl < 1 || n.token_ttl > ten_years) return "--token-ttl must be 1 s to ten years";
  if (n.refresh_ttl < 1 || n.refresh_ttl > ten_years)
    return "--refresh-ttl must be 1 s to ten years";
  if (n.code_ttl < 1 || n.code_ttl > 24 * 3600) return "--code-ttl must be 1 s to one day";
  if (n.rate_limit < 0 || n.rate_limit > 1'000'000) return "--rate-limit must be 0 to 1000000";
  if (o.demo.user.empty() || o.demo.expert.empty()) return "demo passwords must not be empty";
  // The range test is written negated, so a value for which neither comparison holds, as a
  // floating NaN would be, is refused as well.
  if (!(o.matchday.speed >= 0 && o.matchday.speed <= 3600)) return "--speed must be 0 to 3600";
  if (!o.matchday.start_time.empty() && !parse_utc_text(o.matchday.start_time))
    return "--start-time must be a time such as 2025-05-10T12:00:00Z";
  return std::nullopt;
}

// GSCOPE_STANDIN_START_TIME gives the day's start when --start-time is not on the command line:
// scripts/test-repeat runs whole suites with the day started at other hours of the day this way,
// without touching how each test starts its stand-in. Nothing else is read from the environment.
std::string environment_option(const std::string& variable) {
  // Returning an empty option name tells parse_environment to skip that variable.
  return variable == "GSCOPE_STANDIN_START_TIME" ? "start-time" : "";
}

}  // namespace

parsed_options parse_options(int argc, const char* const argv[], std::ostream& out,
                             std::ostream& err) {
  standin_options o;
  numbers n;
  auto description = describe(o, n);
  po::variables_map vm;
  try {
    // Command-line values are stored first. store keeps values that are already set, so the
    // environment only fills start-time when it is absent.
    po::store(po::parse_command_line(argc, argv, description), vm);
    po::store(po::parse_environment(description, environment_option), vm);
    // notify writes the stored values into the bound fields of o and n.
    po::notify(vm);
  } catch (const po::error& e) {
    // A parse error, such as an unknown option or --port abc, prints the message followed by the
    // whole option list.
    err << "goalscope-standin: " << e.what() << "\n" << description;
    return {std::nullopt, 2};
  }
  // --help is answered before validation, so it prints even when other values are out of range.
  if (vm.count("help")) {
    out << description;
    return {std::nullopt, 0};
  }
  if (auto problem = check(n, o)) {
    err << "goalscope-standin: " << *problem << "\n";
    return {std::nullopt, 2};
  }
  // These casts lose nothing because check bounded each number first: a port of at most 65535 fits
  // unsigned short, and a rate limit of at most 1000000 fits unsigned.
  o.port = static_cast<unsigned short>(n.port);
  o.token_ttl = std::chrono::seconds(n.token_ttl);
  o.refresh_ttl = std::chrono::seconds(n.refresh_ttl);
  o.code_ttl = std::chrono::seconds(n.code_ttl);
  o.rate_limit = static_cast<unsigned>(n.rate_limit);
  return {o, 0};
}

}  // namespace gscope::standin
