/*
 * Starts the host binary with --serve in a forked child whose stdout is the write end of a pipe.
 * It reads the child's first line to learn the port and key, then drains the rest of its output on
 * a thread so the child never blocks on a full pipe. The destructor kills and reaps the child.
 * bridge_client runs every WebSocket step on its own io_context with a time limit, and the free
 * functions open raw loopback connections or count a process's descriptors through /proc.
 */
#include "support/browser_host.hpp"

#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

#ifndef GSCOPE_HOST_PATH
#error "GSCOPE_HOST_PATH must name the GOALSCOPE-CN binary"
#endif

namespace gscope::test {
namespace {

namespace net = boost::asio;
namespace beast = boost::beast;
using namespace std::chrono_literals;

// The port digits follow this prefix directly; the constructor parses them from here.
constexpr std::string_view serving_prefix = "serving http://127.0.0.1:";

// "serving http://127.0.0.1:{port}/?key={secret}", read within 15 s.
std::string read_serving_line(int fd) {
  std::string text;
  auto deadline = std::chrono::steady_clock::now() + 15s;
  // Several chunks may be needed before the newline arrives, and the time left is recomputed on
  // each pass so the 15 s covers the whole line.
  while (text.find('\n') == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    pollfd p{fd, POLLIN, 0};
    if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0)
      throw std::runtime_error("the host did not start serving in time: " + text);
    char chunk[512];
    auto n = ::read(fd, chunk, sizeof chunk);
    // A read of 0 means every write end is closed, so the child exited (or closed stdout) before
    // printing a line.
    if (n <= 0) throw std::runtime_error("the host ended before serving: " + text);
    text.append(chunk, static_cast<std::size_t>(n));
  }
  // Any bytes after the first newline that arrived in the same chunk are dropped.
  return text.substr(0, text.find('\n'));
}

}  // namespace

browser_host::browser_host(browser_host_options options) {
  int fds[2];
  // O_CLOEXEC keeps both ends from leaking into the exec'd host; the copy made by dup2 onto stdout
  // does not carry the flag, so only that one survives execve.
  if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  UniqueFd read_end(fds[0]), write_end(fds[1]);
  // Prepared before fork: only async-signal-safe calls may follow it.
  std::vector<std::string> environment;
  // Everything execve needs is built here, because after fork the child may only make
  // async-signal-safe calls. envp points into `environment`, so `environment` must stay alive
  // until execve.
  for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
  for (auto& [name, value] : options.environment) environment.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : environment) envp.push_back(entry.data());
  envp.push_back(nullptr);
  const char* argv[] = {GSCOPE_HOST_PATH, "--serve", nullptr};
  const rlimit limit{static_cast<rlim_t>(options.descriptor_limit), static_cast<rlim_t>(options.descriptor_limit)};
  // Taken before fork so the child can tell whether the parent died before PR_SET_PDEATHSIG took
  // effect.
  const pid_t parent = ::getpid();
  pid_ = ::fork();
  if (pid_ == 0) {
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    // A different parent means the child was already reparented, so the death signal would never
    // come; it exits with 126 instead of running unsupervised.
    if (::getppid() != parent) ::_exit(126);
    ::dup2(fds[1], STDOUT_FILENO);
    // Exits with 125 when the limit cannot be set; a limit of 0 leaves the inherited one.
    if (options.descriptor_limit > 0 && ::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(125);
    ::execve(argv[0], const_cast<char**>(argv), envp.data());
    ::_exit(127);
  }
  if (pid_ < 0) throw std::runtime_error("fork failed");
  // The parent must drop its write end, or reads would never see end-of-file when the child exits
  // and a dead host would only show up as the 15 s time-out.
  write_end.reset();
  stdout_ = std::move(read_end);
  std::string line = read_serving_line(stdout_.get());
  if (!line.starts_with(serving_prefix)) throw std::runtime_error("unexpected first line: " + line);
  port_ = static_cast<unsigned short>(std::stoi(line.substr(serving_prefix.size())));
  key_ = line.substr(line.find("key=") + 4);
  // Declared after stdout_, so this thread is joined before the descriptor closes. The join
  // finishes once the destructor's SIGKILL makes read return 0.
  drain_ = std::jthread([fd = stdout_.get()] {
    char sink[4096];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
  });
}

browser_host::~browser_host() {
  // running() reaps a child that has already ended, so kill and waitpid run only for a live child.
  if (running()) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
}

bool browser_host::running() {
  if (pid_ <= 0) return false;
  int status = 0;
  // With WNOHANG, 0 means the child is still alive. Any other result, including -1, marks it ended
  // and clears pid_, so later calls return false at once.
  if (::waitpid(pid_, &status, WNOHANG) == 0) return true;
  end_signal_ = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  pid_ = -1;
  return false;
}

long browser_host::resident_kb() const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  for (std::string line; std::getline(status, line);) {
    // For "VmRSS:    1234 kB", stol skips the spaces and stops at the blank before "kB", giving
    // 1234. The result is -1 when the file cannot be read, for example after the process is gone.
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return -1;
}

bridge_client::bridge_client(const browser_host& host, const std::string& path, const std::string& label) {
  ws_.next_layer().connect({net::ip::make_address("127.0.0.1"), host.port()});
  std::string origin = "http://127.0.0.1:" + std::to_string(host.port());
  // Sends the host's own origin with the upgrade request.
  ws_.set_option(beast::websocket::stream_base::decorator(
      [origin](beast::websocket::request_type& request) { request.set(beast::http::field::origin, origin); }));
  ws_.read_message_max(64 * 1024 * 1024);
  // Time-limited: a host that no longer accepts leaves the connection queued unanswered.
  std::optional<beast::error_code> outcome;
  ws_.async_handshake(origin.substr(7), path + "?label=" + label + "&key=" + host.key(),
                      [&](beast::error_code error) { outcome = error; });
  io_.run_for(30s);
  // If no handler ran within the time limit, the outcome is still empty.
  if (!outcome) throw std::runtime_error("the bridge upgrade was not answered within 30 s");
  if (*outcome) throw beast::system_error(*outcome);
  ws_.text(true);
}

void bridge_client::send_text(const std::string& text) { ws_.write(net::buffer(text)); }

void bridge_client::call(int id, const std::string& command, const json& args) {
  send_text(json{{"id", id}, {"cmd", command}, {"args", args}}.dump());
}

std::optional<std::string> bridge_client::read_text(std::chrono::milliseconds limit) {
  std::optional<std::string> text;
  // Clears the previous message so it is not prefixed to this one.
  buffer_.consume(buffer_.size());
  ws_.async_read(buffer_, [&](beast::error_code error, std::size_t) {
    if (!error) text = beast::buffers_to_string(buffer_.data());
  });
  // Needed because the last run_for left io_ stopped.
  io_.restart();
  if (io_.run_for(limit) == 0 || !text) {
    // Timed out or failed: the connection is of no further use.
    beast::error_code ignored;
    ws_.next_layer().close(ignored);
    io_.restart();
    // Closing the socket makes the pending read finish with an error. Running io_ to completion
    // ensures that handler has run before `text`, which it captures by reference, goes out of
    // scope.
    io_.run();
    return std::nullopt;
  }
  return text;
}

std::optional<nlohmann::json> bridge_client::read_reply(std::chrono::milliseconds limit) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return std::nullopt;
    auto text = read_text(left);
    if (!text) return std::nullopt;
    // Parsing without exceptions yields a discarded value for bad JSON, and contains() on it is
    // false, so text that is not JSON is skipped like an event.
    json message = json::parse(*text, nullptr, false);
    if (message.contains("ok")) return message;
  }
}

int open_descriptors(pid_t pid) {
  std::error_code error;
  int count = 0;
  // A directory that cannot be opened, or an error while reading it, ends the loop early; the
  // count so far is returned, which is 0 if the directory never opened.
  for (std::filesystem::directory_iterator it("/proc/" + std::to_string(pid) + "/fd", error), end; !error && it != end;
       it.increment(error))
    ++count;
  return count;
}

UniqueFd keyed_connection(const browser_host& host) {
  UniqueFd socket = idle_connection(host.port());
  std::string request =
      "GET /?key=" + host.key() + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(host.port()) + "\r\n\r\n";
  // MSG_NOSIGNAL turns a send to a closed peer into an error instead of SIGPIPE. A short or failed
  // send returns an empty descriptor.
  if (socket && ::send(socket.get(), request.data(), request.size(), MSG_NOSIGNAL) != ssize_t(request.size()))
    return {};
  return socket;
}

UniqueFd idle_connection(unsigned short port) {
  UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  // The connect blocks; if it is refused, the socket is closed and an empty descriptor is
  // returned.
  if (!socket || ::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) return {};
  return socket;
}

}  // namespace gscope::test
