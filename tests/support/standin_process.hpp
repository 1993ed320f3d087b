#pragma once
#include <sys/types.h>

#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "unique_fd.hpp"

namespace gscope::test {

using gscope::UniqueFd;

// A demo account as the stand-in announced it on start-up.
struct demo_account {
  std::string account;
  std::string password;
  std::string role;  // USER or CERTIFIED_EXPERT
};

// Runs the stand-in services (the goalscope-standin binary of this build) for one test:
// starts it on a free loopback port with the extra arguments, waits until it listens, and
// stops and reaps it on destruction. Create it on the thread that also destroys it: the
// child is killed when the thread that started it ends.
class standin_process {
 public:
  explicit standin_process(std::vector<std::string> extra_args = {});
  ~standin_process();
  standin_process(const standin_process&) = delete;
  standin_process& operator=(const standin_process&) = delete;

  unsigned short port() const { return port_; }
  std::string base_url() const;  // http://127.0.0.1:{port}
  std::string api_base() const;  // base_url() followed by /api/predictx
  const std::vector<demo_account>& accounts() const { return accounts_; }
  // The first demo account with that role; throws std::out_of_range when there is none.
  const demo_account& account_with_role(std::string_view role) const;

  // Stops the stand-in now (SIGTERM, then SIGKILL after 5 s); later calls do nothing.
  void stop();

 private:
  void spawn(const std::vector<std::string>& args);
  void read_startup_lines();

  pid_t pid_ = -1;
  unsigned short port_ = 0;
  std::vector<demo_account> accounts_;
  UniqueFd stdout_;
  std::jthread drain_;  // declared after stdout_, so it is joined before the pipe closes
};

}  // namespace gscope::test
