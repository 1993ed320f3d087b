#include "support/standin_process.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>

#ifndef GSCOPE_STANDIN_PATH
#error "GSCOPE_STANDIN_PATH must name the goalscope-standin binary"
#endif

namespace gscope::test {

namespace {

using namespace std::chrono_literals;

constexpr auto startup_limit = 15s;
constexpr auto stop_grace = 5s;
constexpr std::string_view listening_prefix = "listening http://127.0.0.1:";
constexpr std::string_view account_prefix = "demo account ";

// "demo account {account} password {password} role {role}"
demo_account parse_account_line(std::string_view line) {
  // Worked example: "demo account u1 password pw role USER" leaves "u1 password pw role USER".
  // password_at is 2 and role_at is 14. The account is "u1", the password is the 2 characters from
  // 12 ("pw"), and the role starts at 20 ("USER"). 10 and 6 are the lengths of " password " and "
  // role ".
  line.remove_prefix(account_prefix.size());
  auto password_at = line.find(" password ");
  // rfind lets a password contain " role ". An account containing " password " would be cut at the
  // wrong place.
  auto role_at = line.rfind(" role ");
  if (password_at == std::string_view::npos || role_at == std::string_view::npos || role_at < password_at)
    throw std::runtime_error("goalscope-standin: unreadable account line: " + std::string(line));
  return {std::string(line.substr(0, password_at)),
          std::string(line.substr(password_at + 10, role_at - password_at - 10)),
          std::string(line.substr(role_at + 6))};
}

}  // namespace

standin_process::standin_process(std::vector<std::string> extra_args) {
  std::vector<std::string> args{GSCOPE_STANDIN_PATH, "--port", "0"};
  args.insert(args.end(), extra_args.begin(), extra_args.end());
  spawn(args);
  try {
    read_startup_lines();
  } catch (...) {
    // The destructor does not run when a constructor throws, so the child is stopped here or it
    // would outlive the test.
    stop();
    throw;
  }
  // Keep the pipe empty so the stand-in can never block on a full stdout.
  drain_ = std::jthread([fd = stdout_.get()] {
    char sink[4096];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
  });
}

// stop comes first so the child exits and the drain thread can finish before its jthread is
// joined.
standin_process::~standin_process() { stop(); }

std::string standin_process::base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }

std::string standin_process::api_base() const { return base_url() + "/api/predictx"; }

const demo_account& standin_process::account_with_role(std::string_view role) const {
  for (const auto& a : accounts_)
    if (a.role == role) return a;
  throw std::out_of_range("no demo account with role " + std::string(role));
}

void standin_process::spawn(const std::vector<std::string>& args) {
  // argv is built before fork because the child may make only async-signal-safe calls, and
  // allocating memory is not one.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  int fds[2];
  // O_CLOEXEC keeps both ends out of the executed program. dup2 gives the child a stdout without
  // that flag, so only that copy of the write end survives exec.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  UniqueFd read_end(fds[0]), write_end(fds[1]);  // the parent's; the child's close at exec
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    // Only async-signal-safe calls between fork and exec.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The death signal applies only from prctl on. If the parent died earlier, getppid no longer
    // matches, and the child leaves before exec.
    if (::getppid() != parent) ::_exit(126);
    ::dup2(fds[1], STDOUT_FILENO);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  stdout_ = std::move(read_end);
  if (pid_ < 0) throw std::runtime_error("fork failed");
}

// The stand-in writes its start-up lines in one write, so once the listening line is here the
// account lines that follow it are too.
void standin_process::read_startup_lines() {
  std::string text;
  // parsed is the offset just past the last whole line handled. A line without its newline yet
  // stays in text until more arrives.
  std::size_t parsed = 0;
  auto deadline = std::chrono::steady_clock::now() + startup_limit;
  for (;;) {
    for (auto eol = text.find('\n', parsed); eol != std::string::npos; eol = text.find('\n', parsed)) {
      std::string_view line(text.data() + parsed, eol - parsed);
      parsed = eol + 1;
      // Account lines count only after the listening line, relying on the single start-up write
      // described above.
      if (line.starts_with(listening_prefix))
        port_ = static_cast<unsigned short>(std::stoi(std::string(line.substr(listening_prefix.size()))));
      else if (port_ != 0 && line.starts_with(account_prefix))
        accounts_.push_back(parse_account_line(line));
    }
    if (port_ != 0) return;
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{stdout_.get(), POLLIN, 0};
    // left is recomputed on each pass, so many small reads cannot stretch the total wait past
    // startup_limit. A poll timeout and a poll error are both reported as too slow.
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("goalscope-standin did not start listening in time; output: " + text);
    char chunk[4096];
    auto n = ::read(stdout_.get(), chunk, sizeof chunk);
    // A read of 0 means the child closed stdout, normally by exiting.
    if (n <= 0) throw std::runtime_error("goalscope-standin exited before listening; output: " + text);
    text.append(chunk, static_cast<std::size_t>(n));
  }
}

void standin_process::stop() {
  if (pid_ <= 0) return;
  ::kill(pid_, SIGTERM);
  auto deadline = std::chrono::steady_clock::now() + stop_grace;
  int status = 0;
  // waitpid returns the pid once the child is reaped, or -1 on error; either ends the loop. It
  // checks every 10 ms until stop_grace runs out.
  while (::waitpid(pid_, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, &status, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  // With pid_ at -1, later calls, including the destructor's, return at once.
  pid_ = -1;
}

}  // namespace gscope::test
