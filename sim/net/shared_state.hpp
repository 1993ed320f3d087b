#pragma once
#include <string>

#include "accounts/account_store.hpp"
#include "accounts/activation_code_store.hpp"
#include "accounts/application_store.hpp"
#include "accounts/avatar_store.hpp"
#include "accounts/email_code_store.hpp"
#include "accounts/invite_code_store.hpp"
#include "accounts/mail_channel.hpp"
#include "accounts/profile_store.hpp"
#include "accounts/wallet_store.hpp"
#include "analyses/analysis_store.hpp"
#include "auth/forced_throttle.hpp"
#include "auth/rate_limiter.hpp"
#include "auth/token_store.hpp"
#include "feed/feed_hub.hpp"
#include "matchday/live_tracker.hpp"
#include "matchday/match_world.hpp"
#include "matchday/matchday_clock.hpp"
#include "net/request_log.hpp"
#include "net/router.hpp"
#include "net/upgrade_handler.hpp"
#include "routes/routes.hpp"
#include "standin_options.hpp"
#include "store/database.hpp"

namespace gscope::standin {

// What every session and handler shares. The server runs on one thread, so none of this is
// locked; a later service that needs its own thread must post back to the server's executor.
struct shared_state {
  explicit shared_state(const standin_options& opts)
      : options(opts),
        db(opts.db_path),
        accounts(db),
        applications(db),
        avatars(db),
        tokens(db, opts.token_ttl, opts.refresh_ttl),
        limiter(opts.rate_limit) {}

  // Absolute address of this server, for URLs handed to clients (avatar images).
  std::string public_base() const { return "http://127.0.0.1:" + std::to_string(port); }

  standin_options options;
  unsigned short port = 0;  // set once the listener is bound
  database db;              // declared before every store, which creates its tables on construction
  account_store accounts;
  application_store applications;
  avatar_store avatars;
  token_store tokens;
  rate_limiter limiter;
  email_code_store email_codes{db, options.code_ttl};
  activation_code_store activation_codes{db, options.code_ttl};
  invite_code_store invite_codes{db};
  wallet_store wallets{db};
  profile_store profiles{db};
  analysis_store analyses{db};
  mail_channel mail{options.test_routes};
  forced_throttle throttles;
  router routes;
  // The simulated match day: its clock, the scripted world, what the feeds last reported,
  // and who listens to them.
  matchday_clock matchday_time{options.matchday};
  match_world matchday{options.seed, matchday_time.start()};
  live_tracker matchday_live{matchday};
  feed_hub feed;
  upgrade_handler upgrades;  // WebSocket take-overs; when unset an upgrade is a plain request
  // What clients asked for, kept only with the test routes (which read it).
  request_log requests{api_path("/__test/")};
};

}  // namespace gscope::standin
