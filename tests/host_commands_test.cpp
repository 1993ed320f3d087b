// The command table as the page sees it: refusals before a handler runs, and the three
// commands the host answers itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <thread>

#include "app_restart.hpp"
#include "command_dispatcher.hpp"
#include "command_table.hpp"
#include "endpoints.hpp"
#include "install_location.hpp"
#include "support/refusing_port.hpp"

namespace gscope {
namespace {

// The commands under test never reach the shell; exit and emit would be a test failure.
class UnusedShell final : public ShellControl {
 public:
  void emit(std::string_view, const json&) override { ADD_FAILURE() << "unexpected emit"; }
  void exit(int) override { ADD_FAILURE() << "unexpected exit"; }
  void release_single_instance() override {}
  ShutdownSteps& shutdown_steps() override { return steps_; }

 private:
  ShutdownSteps steps_;
};

// Points the host at a port that refuses connections for the life of the object.
class ScopedRefusingBase {
 public:
  ScopedRefusingBase() {
    setenv("GSCOPE_API_BASE", ("http://127.0.0.1:" + std::to_string(port_.port()) + "/api").c_str(), 1);
  }
  // Unsets rather than restores, so a value the variable had before this object is lost for the
  // rest of the process.
  ~ScopedRefusingBase() { unsetenv("GSCOPE_API_BASE"); }

 private:
  test::refusing_port port_;
};

class CommandTableTest : public ::testing::Test {
 protected:
  // Blocks until the dispatcher calls back, on whichever thread answers; capturing the promise by
  // reference holds because get() keeps this frame alive until set_value, and a command that never
  // answers hangs the test.
  CommandOutcome call(const std::string& name, const json& args) {
    std::promise<CommandOutcome> done;
    dispatcher_.dispatch(name, args, [&](CommandOutcome outcome) { done.set_value(std::move(outcome)); });
    return done.get_future().get();
  }

  // Declaration order is construction order: the shell and credential store must exist before the
  // registry that refers to them, and the registry and the two-thread pool before the dispatcher.
  UnusedShell shell_;
  std::unique_ptr<CredentialStore> credentials_ = make_platform_credential_store();
  CommandRegistry registry_ = build_command_registry(shell_, *credentials_);
  boost::asio::thread_pool pool_{2};
  CommandDispatcher dispatcher_{registry_, pool_};
};

// The table is the whole registry: the size check below fails when a command is added or removed
// without its row here.
TEST_F(CommandTableTest, ListsEachCommandWithItsArgumentsAndClass) {
  constexpr auto Text = ArgType::Text, OrNull = ArgType::OptionalText, Bool = ArgType::Boolean,
                 U32 = ArgType::UnsignedInt32;
  constexpr auto Inline = Execution::Inline, Background = Execution::Background, Long = Execution::Long;
  struct Row {
    std::string name;
    std::vector<std::pair<std::string, ArgType>> args;
    Execution execution;
  };
  const Row table[] = {
      {"api_request", {{"method", Text}, {"path", Text}, {"body", OrNull}, {"token", OrNull}}, Background},
      {"upload_avatar", {{"bytesBase64", Text}, {"filename", Text}, {"mime", Text}, {"token", Text}}, Background},
      {"token_store", {{"account", Text}, {"secret", Text}}, Inline},
      {"token_load", {{"account", Text}}, Inline},
      {"token_clear", {{"account", Text}}, Inline},
      {"llm_config_get", {}, Inline},
      {"llm_config_set", {{"config", Text}}, Inline},
      {"llm_generate", {{"system", Text}, {"prompt", Text}, {"usePlatformKey", Bool}}, Long},
      {"agent_generate", {{"url", Text}, {"body", Text}}, Long},
      {"capture_list_windows", {}, Inline},
      {"capture_permission_recheck", {}, Inline},
      {"capture_start", {{"windowId", U32}}, Inline},
      {"capture_stop", {}, Inline},
      {"capture_audio_start", {{"windowId", U32}}, Inline},
      {"capture_audio_stop", {}, Inline},
      {"local_push_start", {{"target", Text}, {"width", U32}, {"height", U32}, {"fps", U32}}, Background},
      {"local_push_stop", {}, Inline},
      {"local_push_status", {}, Inline},
      {"whip_push_start",
       {{"whipUrl", Text}, {"bearer", OrNull}, {"iceServer", OrNull}, {"width", U32}, {"height", U32}, {"fps", U32}},
       Background},
      {"whip_push_stop", {}, Background},
      {"whip_push_status", {}, Inline},
      // Background on purpose: its 1.8 s wait must not freeze the windows.
      {"relaunch_chrome_antithrottle", {}, Background},
      {"get_endpoints", {}, Inline},
      {"app_install_warning", {}, Inline},
      {"app_restart", {}, Inline},
  };
  // The size is compared first, so a command that exists only in the registry is caught, not just
  // a missing or wrong row.
  EXPECT_EQ(registry_.size(), std::size(table));
  for (const Row& row : table) {
    const CommandSpec* spec = registry_.find(row.name);
    ASSERT_NE(spec, nullptr) << row.name;
    std::vector<std::pair<std::string, ArgType>> args;
    // Flattening the specs into key and type pairs makes one vector comparison check names, types
    // and order at once.
    for (const ArgSpec& arg : spec->args) args.emplace_back(arg.key, arg.type);
    EXPECT_EQ(args, row.args) << row.name;
    EXPECT_EQ(spec->execution, row.execution) << row.name;
  }
}

// Only the thread that delivers the outcome is compared, so get_endpoints must answer on the
// dispatching thread and the two platform requests on a pool thread.
TEST_F(CommandTableTest, PlatformRequestsRunOffTheCallersThreadAndInlineCommandsOnIt) {
  // A refused port: the requests fail at once, but still on their own thread.
  ScopedRefusingBase refusing;
  const std::pair<std::string, json> calls[] = {
      {"api_request", {{"method", "GET"}, {"path", "/users/me"}, {"body", nullptr}, {"token", nullptr}}},
      {"upload_avatar", {{"bytesBase64", "Zm9v"}, {"filename", "a.png"}, {"mime", "image/png"}, {"token", "t"}}},
      {"get_endpoints", json::object()},
  };
  // Each dispatch is awaited before the next, so only one command is in flight and the recorded
  // thread belongs to it alone.
  for (const auto& [name, args] : calls) {
    std::promise<std::thread::id> answered_on;
    dispatcher_.dispatch(name, args, [&](CommandOutcome) { answered_on.set_value(std::this_thread::get_id()); });
    std::thread::id thread = answered_on.get_future().get();
    if (name == "get_endpoints") {
      EXPECT_EQ(thread, std::this_thread::get_id()) << name;
    } else {
      EXPECT_NE(thread, std::this_thread::get_id()) << name;
    }
  }
}

// Every case is refused with the exact error text, whether the name is unknown, a key is missing
// or a value has the wrong type.
TEST_F(CommandTableTest, RefusesBadCallsBeforeTheHandlerRuns) {
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  // For UnsignedInt32, -1, a fraction and 4294967296 (one past the largest 32-bit value) are all
  // refused; upload_avatar without token reports a missing argument because its token is Text, not
  // OptionalText.
  const Case cases[] = {
      {"nope", json::object(), "unknown command `nope`"},
      {"token_load", json::object(), "missing argument `account` for command `token_load`"},
      {"token_load", {{"account", 7}}, "invalid type for argument `account` of command `token_load`"},
      {"capture_start", {{"windowId", -1}}, "invalid type for argument `windowId` of command `capture_start`"},
      {"capture_start",
       {{"windowId", 4294967296ull}},
       "invalid type for argument `windowId` of command `capture_start`"},
      {"capture_start", {{"windowId", 1.5}}, "invalid type for argument `windowId` of command `capture_start`"},
      {"llm_generate",
       {{"system", "s"}, {"prompt", "p"}, {"usePlatformKey", "yes"}},
       "invalid type for argument `usePlatformKey` of command `llm_generate`"},
      {"api_request",
       {{"method", "GET"}, {"path", "/x"}, {"body", 3}},
       "invalid type for argument `body` of command `api_request`"},
      {"upload_avatar",
       {{"bytesBase64", ""}, {"filename", "a.png"}, {"mime", "image/png"}},
       "missing argument `token` for command `upload_avatar`"},
  };
  for (const Case& c : cases) {
    CommandOutcome outcome = call(c.command, c.args);
    EXPECT_FALSE(outcome.ok) << c.command << " " << c.args;
    EXPECT_EQ(outcome.error, c.error) << c.command << " " << c.args;
  }
}

// Extra keys are ignored, not refused: the surprise key does not stop get_endpoints, whose value
// still holds apiBase.
TEST_F(CommandTableTest, IgnoresUnknownArgumentKeys) {
  CommandOutcome outcome = call("get_endpoints", {{"surprise", true}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.contains("apiBase"));
}

// Stopping without a start is not an error: it succeeds with a null value, and the status stays
// "idle" before and after.
TEST_F(CommandTableTest, LocalPushIsIdleUntilStartedAndAfterStop) {
  EXPECT_EQ(call("local_push_status", json::object()).value, "idle");
  CommandOutcome stopped = call("local_push_stop", json::object());
  ASSERT_TRUE(stopped.ok) << stopped.error;
  EXPECT_TRUE(stopped.value.is_null());
  EXPECT_EQ(call("local_push_status", json::object()).value, "idle");
}

// Records what app_restart asks of the shell, in order.
class RecordingShell final : public ShellControl {
 public:
  // Each call is recorded as a short word, so the expected order can be compared as one vector of
  // strings.
  void emit(std::string_view, const json&) override { calls.push_back("emit"); }
  void exit(int code) override { calls.push_back("exit " + std::to_string(code)); }
  void release_single_instance() override { calls.push_back("release"); }
  ShutdownSteps& shutdown_steps() override { return steps_; }

  std::vector<std::string> calls;

 private:
  ShutdownSteps steps_;
};

// The script touches "$0.started", which expands to the successor path plus that suffix; owner_all
// gives the execute bit it needs to run.
TEST(AppRestart, GivesUpTheInstanceThenStartsTheProgramAndExitsZero) {
  // A stand-in program that leaves a mark beside itself when it is started.
  auto folder = std::filesystem::temp_directory_path() / ("gscope-restart-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  auto program = folder / "successor";
  std::ofstream(program) << "#!/bin/sh\ntouch \"$0.started\"\n";
  std::filesystem::permissions(program, std::filesystem::perms::owner_all);

  RecordingShell shell;
  restart_application(shell, program);
  // The shell calls are checked right after the return, while the successor may still be starting;
  // the loop below gives it up to 10 seconds, polled every 20 ms.
  EXPECT_EQ(shell.calls, (std::vector<std::string>{"release", "exit 0"}));
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!std::filesystem::exists(folder / "successor.started") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_TRUE(std::filesystem::exists(folder / "successor.started"));
  // The folder name carries the process id, so parallel runs do not share it, and it is removed
  // even after a failed expectation.
  std::filesystem::remove_all(folder);
}

// A path that does not exist, an existing file that is not a program, and no path at all each
// still release the instance and exit 0, never leaving the old process running.
TEST(AppRestart, ExitsZeroWhenTheProgramCannotBeStartedOrFound) {
  const std::optional<std::filesystem::path> programs[] = {"/nonexistent/GOALSCOPE-CN", "/etc/hostname", std::nullopt};
  for (const auto& program : programs) {
    RecordingShell shell;
    restart_application(shell, program);
    EXPECT_EQ(shell.calls, (std::vector<std::string>{"release", "exit 0"})) << program.value_or("(unknown)");
  }
}

// As the table shows, https becomes wss and http becomes ws, the host and port are kept and the
// path is replaced by /ws; a scheme in capitals or none at all loses the derived agent base.
TEST(Endpoints, DeriveTheWebSocketBaseFromTheApiBase) {
  struct Case {
    const char* api_base;  // nullptr: variable unset
    std::string expected_api_base;
    std::string expected_ws_base;
    std::string expected_agent_base;  // the root of an http(s) API base, else the built-in one
  };
  // The agent base falls back to this value whenever the API base does not start with a lower-case
  // http or https scheme with a host.
  const std::string builtin_agent = "http://api.goalscope.cn";
  const Case cases[] = {
      {"https://h.example/api/x/", "https://h.example/api/x/", "wss://h.example/ws", "https://h.example"},
      {"http://h.example:8080/api/predictx", "http://h.example:8080/api/predictx", "ws://h.example:8080/ws",
       "http://h.example:8080"},
      {"http://127.0.0.1:5000", "http://127.0.0.1:5000", "ws://127.0.0.1:5000/ws", "http://127.0.0.1:5000"},
      {"HTTPS://h.example/api", "HTTPS://h.example/api", "ws://h.example/ws", builtin_agent},
      {"http:///api", "http:///api", "ws:///ws", builtin_agent},
      {"h.example/api", "h.example/api", "wss://goalscope.cn/ws", builtin_agent},
      {"", "", "wss://goalscope.cn/ws", builtin_agent},
      {nullptr, "http://api.goalscope.cn/api/predictx", "ws://api.goalscope.cn/ws", builtin_agent},
  };
  // The environment is shared by the whole process, so each case overwrites the variable and the
  // last line unsets it for later tests.
  for (const Case& c : cases) {
    if (c.api_base) {
      setenv("GSCOPE_API_BASE", c.api_base, 1);
    } else {
      unsetenv("GSCOPE_API_BASE");
    }
    Endpoints endpoints = current_endpoints();
    EXPECT_EQ(endpoints.api_base, c.expected_api_base) << (c.api_base ? c.api_base : "(unset)");
    EXPECT_EQ(endpoints.ws_base, c.expected_ws_base) << (c.api_base ? c.api_base : "(unset)");
    EXPECT_EQ(endpoints.agent_base, c.expected_agent_base) << (c.api_base ? c.api_base : "(unset)");
  }
  unsetenv("GSCOPE_API_BASE");
}

// A byte that cannot be valid UTF-8 in the host makes the whole variable be ignored, so the
// built-in API base is returned.
TEST(Endpoints, ABaseThatIsNotUtf8FallsBackToTheBuiltIn) {
  setenv("GSCOPE_API_BASE", "http://h\xff/api", 1);
  EXPECT_EQ(api_base(), "http://api.goalscope.cn/api/predictx");
  unsetenv("GSCOPE_API_BASE");
}

TEST(InstallWarning, NamesTransientLocations) {
  struct Case {
    std::string path;
    bool warns;
  };
  // Only a path that begins at /Volumes warns: the same folder name deeper in a home directory
  // does not, while Downloads and AppTranslocation warn wherever they sit in the path.
  const Case cases[] = {
      {"/Volumes/GOALSCOPE/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", true},
      {"/Applications/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", false},
      {"/Users/li/Downloads/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", true},
      {"/private/var/folders/x/AppTranslocation/1/d/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", true},
      {"/opt/goalscope/GOALSCOPE-CN", false},
      {"/home/li/Volumes/GOALSCOPE-CN", false},
  };
  for (const Case& c : cases) EXPECT_EQ(install_warning_for(c.path).has_value(), c.warns) << c.path;
  // Beyond whether a warning exists, the exact text shown for a transient location is fixed here.
  EXPECT_EQ(
      *install_warning_for("/Volumes/x"),
      "检测到应用正从磁盘映像/下载目录/临时重定位路径运行：macOS 每次启动会更换路径，屏幕录制授权无法保存（每次重新弹权限）。"
      "请把 GOALSCOPE-CN.app 拖到 /Applications，退出后从 Applications 重新打开，再授权一次即可永久生效。");
}

}  // namespace
}  // namespace gscope
