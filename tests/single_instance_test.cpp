// Two real processes compete for the instance: the second hands over and ends.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "single_instance.hpp"

namespace gscope {
namespace {

class SingleInstanceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("gscope-si-" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder_);
    setenv("XDG_RUNTIME_DIR", folder_.c_str(), 1);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // Runs acquire() in a child process; its exit code says what happened (0 handed over,
  // 1 became first, 2 failed).
  static pid_t launch_second() {
    pid_t child = ::fork();
    if (child == 0) {
      try {
        auto [outcome, instance] = SingleInstance::acquire();
        ::_exit(outcome == SingleInstance::Outcome::HandedOver ? 0 : 1);
      } catch (...) {
        ::_exit(2);
      }
    }
    return child;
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
  pollfd knock{first->listen_fd(), POLLIN, 0};
  ASSERT_EQ(::poll(&knock, 1, 5000), 1);
  EXPECT_TRUE(first->accept_hand_over());
  EXPECT_EQ(wait_for(second), 0);
}

TEST_F(SingleInstanceTest, AfterReleaseTheNextLaunchIsFirst) {
  auto [outcome, first] = SingleInstance::acquire();
  ASSERT_EQ(outcome, SingleInstance::Outcome::First);
  first->release();
  EXPECT_EQ(wait_for(launch_second()), 1);
}

TEST_F(SingleInstanceTest, AStaleSocketOfACrashedInstanceIsReplaced) {
  pid_t crashed = ::fork();
  if (crashed == 0) {
    auto [outcome, instance] = SingleInstance::acquire();
    ::_exit(outcome == SingleInstance::Outcome::First ? 0 : 1);  // dies without releasing
  }
  ASSERT_EQ(wait_for(crashed), 0);
  auto [outcome, instance] = SingleInstance::acquire();
  EXPECT_EQ(outcome, SingleInstance::Outcome::First);
}

}  // namespace
}  // namespace gscope
