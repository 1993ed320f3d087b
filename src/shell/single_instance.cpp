#include "single_instance.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>

#include "build_settings.hpp"

namespace gscope {
namespace {

constexpr std::string_view knock = "show-main\n";
constexpr std::string_view answer = "ok\n";

std::runtime_error system_failure(const std::string& what) {
  return std::runtime_error(what + ": " + std::strerror(errno));
}

sockaddr_un address_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.native().size() >= sizeof address.sun_path)
    throw std::runtime_error("socket path too long: " + path.native());
  std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
  return address;
}

using Clock = std::chrono::steady_clock;

// How long a later launch waits for the running instance in all before it says that it
// does not answer (a stopped or hung instance must not keep the launch waiting unseen).
constexpr auto hand_over_limit = std::chrono::seconds(5);

// Waits until `fd` is ready for `events` or `deadline` passes.
bool ready_before(int fd, short events, Clock::time_point deadline) {
  auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  pollfd wanted{fd, events, 0};
  return left > 0 && ::poll(&wanted, 1, static_cast<int>(left)) == 1 && (wanted.revents & events) != 0;
}

// Asks the running instance to show itself. True once it has answered, all before
// `deadline`: the connection is made without blocking, since a connect to an instance
// that stopped accepting would otherwise wait for as long as it stays stopped.
bool hand_over(const std::filesystem::path& socket_path, Clock::time_point deadline) {
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) return false;
  sockaddr_un address = address_of(socket_path);
  if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    // A full backlog answers EAGAIN at once: the instance is not taking connections.
    if (errno != EINPROGRESS || !ready_before(socket.get(), POLLOUT, deadline)) return false;
  }
  if (::send(socket.get(), knock.data(), knock.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(knock.size()))
    return false;
  char reply[8] = {};
  return ready_before(socket.get(), POLLIN, deadline) && ::read(socket.get(), reply, sizeof reply) > 0;
}

UniqueFd listen_on(const std::filesystem::path& socket_path) {
  ::unlink(socket_path.c_str());  // left over from an instance that crashed
  UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!socket) throw system_failure("single instance socket");
  sockaddr_un address = address_of(socket_path);
  if (::bind(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw system_failure("single instance bind " + socket_path.native());
  }
  if (::listen(socket.get(), 8) != 0) throw system_failure("single instance listen");
  return socket;
}

}  // namespace

std::filesystem::path SingleInstance::runtime_folder() {
  if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime) return runtime;
  std::filesystem::path folder = "/tmp/goalscope-" + std::to_string(::getuid());
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw system_failure("runtime folder " + folder.native());
  struct stat info {};
  // Someone else's folder, or one others can write to, could hijack the hand-over.
  if (::lstat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid() ||
      (info.st_mode & 0077) != 0) {
    throw std::runtime_error("runtime folder " + folder.native() + " is not a private folder of this user");
  }
  return folder;
}

std::pair<SingleInstance::Outcome, std::unique_ptr<SingleInstance>> SingleInstance::acquire() {
  std::filesystem::path folder = runtime_folder();
  std::string stem(build::bundle_identifier);
  std::filesystem::path socket_path = folder / (stem + ".sock");
  std::filesystem::path lock_path = folder / (stem + ".lock");

  UniqueFd lock(::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600));
  if (!lock) throw system_failure("single instance lock " + lock_path.native());

  // The running instance may hold the lock but not listen yet; knock for a short while.
  const auto deadline = Clock::now() + hand_over_limit;
  do {
    if (::flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      UniqueFd listener = listen_on(socket_path);
      // The constructor is private, so make_unique cannot reach it.
      return {Outcome::First,
              std::unique_ptr<SingleInstance>(new SingleInstance(std::move(lock), std::move(listener), socket_path))};
    }
    if (hand_over(socket_path, deadline)) return {Outcome::HandedOver, nullptr};
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  } while (Clock::now() < deadline);
  throw std::runtime_error("another instance holds " + lock_path.native() + " but does not answer");
}

bool SingleInstance::accept_hand_over() {
  UniqueFd peer(::accept4(listen_fd_.get(), nullptr, nullptr, SOCK_CLOEXEC));
  if (!peer) return false;
  timeval wait{1, 0};
  ::setsockopt(peer.get(), SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
  char request[16] = {};
  ssize_t got = ::read(peer.get(), request, sizeof request - 1);
  if (got <= 0 || std::string_view(request, static_cast<std::size_t>(got)) != knock) return false;
  (void)!::write(peer.get(), answer.data(), answer.size());
  return true;
}

void SingleInstance::release() {
  if (listen_fd_) {
    listen_fd_.reset();
    ::unlink(socket_path_.c_str());
  }
  lock_fd_.reset();
}

SingleInstance::~SingleInstance() { release(); }

}  // namespace gscope
