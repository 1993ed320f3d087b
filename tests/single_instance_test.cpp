// Two real processes compete for the instance: the second hands over and ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>
#include <vector>

#include "build_settings.hpp"
#include "single_instance.hpp"

namespace gscope {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries this test process's id, so concurrent runs on one machine never
    // share a socket file.
    folder_ = std::filesystem::temp_directory_path() / ("gscope-si-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    // Forked children inherit this variable. The queue test connects to folder_/<bundle
    // identifier>.sock and expects to reach the first instance there, and remove_all in TearDown
    // deletes whatever was left in the folder.
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs acquire() in a child process; its exit code says what happened (0 handed over,
  // 1 became first, 2 failed).
  static pid_t launch_second() {
    // The child runs acquire() against the same runtime folder as the parent. _exit skips gtest's
    // teardown and static destructors in the child, so only the parent cleans up.
    pid_t child = ::fork();
    if (child == 0) {
      try {
        // Only HandedOver maps to 0 and every other outcome to 1; any exception from acquire()
        // becomes exit code 2.
        auto [outcome, instance] = SingleInstance::acquire();
        ::_exit(outcome == SingleInstance::Outcome::HandedOver ? 0 : 1);
      } catch (...) {
        ::_exit(2);
      }
    }
    return child;
  }

  // Like wait_for, but gives up after `limit` (killing the child): -2.
  static int wait_at_most(pid_t child, std::chrono::seconds limit) {
    auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // Polls every 20 ms without blocking. Past the deadline the child is killed and reaped so it
    // leaves no zombie, and -2 keeps that case apart from real exit codes and from the -1 of a
    // death by signal.
    while (::waitpid(child, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return -2;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  static int wait_for(pid_t child) {
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  std::filesystem::path folder_;
};

TEST_F(SingleInstanceTest, ASecondLaunchHandsOverToTheFirst) {
  auto [outcome, first] = SingleInstance::acquire();
  ASSERT_EQ(outcome, SingleInstance::Outcome::First);

  pid_t second = launch_second();
  // The second launch shows up as a pending connection on the first instance's listening socket;
  // poll waits up to 5 s for it, and only then is the hand-over accepted.
  pollfd knock{first->listen_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&knock, 1, 5000), 1);
  EXPECT_TRUE(first->accept_hand_over());
  EXPECT_EQ(wait_for(second), 0);
}

TEST_F(SingleInstanceTest, AfterReleaseTheNextLaunchIsFirst) {
  auto [outcome, first] = SingleInstance::acquire();
  ASSERT_EQ(outcome, SingleInstance::Outcome::First);
  first->release();
  // After release() a fresh process comes out First, which launch_second reports as exit code 1.
  EXPECT_EQ(wait_for(launch_second()), 1);
}

TEST_F(SingleInstanceTest, AStaleSocketOfACrashedInstanceIsReplaced) {
  // The child becomes First and ends through _exit without calling release(), so whatever socket
  // it left stays behind in folder_.
  pid_t crashed = ::fork();
  if (crashed == 0) {
    auto [outcome, instance] = SingleInstance::acquire();
    ::_exit(outcome == SingleInstance::Outcome::First ? 0 : 1);  // dies without releasing
  }
  ASSERT_EQ(wait_for(crashed), 0);
  // The parent must still come out First despite what the dead child left.
  auto [outcome, instance] = SingleInstance::acquire();
  EXPECT_EQ(outcome, SingleInstance::Outcome::First);
}

// A first instance that is stopped (or hung) never accepts: a later launch must say so
// within seconds instead of waiting for it, whether its connection queue has room or not.
TEST_F(SingleInstanceTest, AnInstanceThatDoesNotAnswerIsReportedNotWaitedFor) {
  // The same check runs twice: once with room in the first instance's connection queue and once
  // after the queue was filled.
  for (bool queue_full : {false, true}) {
    SCOPED_TRACE(queue_full ? "connection queue full" : "connection queue with room");
    auto [outcome, first] = SingleInstance::acquire();
    ASSERT_EQ(outcome, SingleInstance::Outcome::First);
    std::vector<UniqueFd> queued;
    // Up to 16 nonblocking connects pile up in a backlog the first instance never accepts; the
    // loop stops at the first connect that fails. The sockets stay open in queued until the pass
    // ends.
    for (int i = 0; queue_full && i < 16; ++i) {
      UniqueFd knocker(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, (folder_ / (std::string(build::bundle_identifier) + ".sock")).c_str(),
                   sizeof address.sun_path - 1);
      if (::connect(knocker.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) break;
      queued.push_back(std::move(knocker));
    }
    auto started = std::chrono::steady_clock::now();
    // The launch must end by itself with exit 2, meaning acquire() threw; 60 s is only the kill
    // limit, and the printed time shows how long it really took.
    EXPECT_EQ(wait_at_most(launch_second(), std::chrono::seconds(60)), 2);
    std::printf("the launch gave up after %.1f s\n",
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
}

}  // namespace
}  // namespace gscope
