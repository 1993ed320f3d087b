// The command table as the page sees it: refusals before a handler runs, and the three
// commands the host answers itself.
#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "command_dispatcher.hpp"
#include "command_table.hpp"
#include "endpoints.hpp"
#include "install_location.hpp"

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

class CommandTableTest : public ::testing::Test {
 protected:
  CommandOutcome call(const std::string& name, const json& args) {
    std::promise<CommandOutcome> done;
    dispatcher_.dispatch(name, args, [&](CommandOutcome outcome) { done.set_value(std::move(outcome)); });
    return done.get_future().get();
  }

  UnusedShell shell_;
  std::unique_ptr<CredentialStore> credentials_ = make_platform_credential_store();
  CommandRegistry registry_ = build_command_registry(shell_, *credentials_);
  boost::asio::thread_pool pool_{2};
  CommandDispatcher dispatcher_{registry_, pool_};
};

TEST_F(CommandTableTest, HasTheTwentyTwoCommands) { EXPECT_EQ(registry_.size(), 22u); }

TEST_F(CommandTableTest, RefusesBadCallsBeforeTheHandlerRuns) {
  struct Case {
    std::string command;
    json args;
    std::string error;
  };
  const Case cases[] = {
      {"nope", json::object(), "unknown command `nope`"},
      {"token_load", json::object(), "missing argument `account` for command `token_load`"},
      {"token_load", {{"account", 7}}, "invalid type for argument `account` of command `token_load`"},
      {"capture_start", {{"windowId", -1}}, "invalid type for argument `windowId` of command `capture_start`"},
      {"capture_start", {{"windowId", 4294967296ull}}, "invalid type for argument `windowId` of command `capture_start`"},
      {"capture_start", {{"windowId", 1.5}}, "invalid type for argument `windowId` of command `capture_start`"},
      {"llm_generate", {{"system", "s"}, {"prompt", "p"}, {"usePlatformKey", "yes"}},
       "invalid type for argument `usePlatformKey` of command `llm_generate`"},
      {"api_request", {{"method", "GET"}, {"path", "/x"}, {"body", 3}},
       "invalid type for argument `body` of command `api_request`"},
      {"upload_avatar", {{"bytesBase64", ""}, {"filename", "a.png"}, {"mime", "image/png"}},
       "missing argument `token` for command `upload_avatar`"},
  };
  for (const Case& c : cases) {
    CommandOutcome outcome = call(c.command, c.args);
    EXPECT_FALSE(outcome.ok) << c.command << " " << c.args;
    EXPECT_EQ(outcome.error, c.error) << c.command << " " << c.args;
  }
}

TEST_F(CommandTableTest, IgnoresUnknownArgumentKeys) {
  CommandOutcome outcome = call("get_endpoints", {{"surprise", true}});
  ASSERT_TRUE(outcome.ok) << outcome.error;
  EXPECT_TRUE(outcome.value.contains("apiBase"));
}

TEST_F(CommandTableTest, CommandsNotInThisVersionSayWhy) {
  CommandOutcome outcome = call("capture_stop", json::object());
  EXPECT_FALSE(outcome.ok);
  EXPECT_EQ(outcome.error, "capture_stop: not available in this version of the host");
}

TEST(Endpoints, DeriveTheWebSocketBaseFromTheApiBase) {
  struct Case {
    const char* api_base;  // nullptr: variable unset
    std::string expected_api_base;
    std::string expected_ws_base;
  };
  const Case cases[] = {
      {"https://h.example/api/x/", "https://h.example/api/x/", "wss://h.example/ws"},
      {"http://h.example:8080/api/predictx", "http://h.example:8080/api/predictx", "ws://h.example:8080/ws"},
      {"HTTPS://h.example/api", "HTTPS://h.example/api", "ws://h.example/ws"},
      {"h.example/api", "h.example/api", "wss://goalscope.cn/ws"},
      {"", "", "wss://goalscope.cn/ws"},
      {nullptr, "http://api.goalscope.cn/api/predictx", "ws://api.goalscope.cn/ws"},
  };
  for (const Case& c : cases) {
    if (c.api_base) {
      setenv("GSCOPE_API_BASE", c.api_base, 1);
    } else {
      unsetenv("GSCOPE_API_BASE");
    }
    Endpoints endpoints = current_endpoints();
    EXPECT_EQ(endpoints.api_base, c.expected_api_base) << (c.api_base ? c.api_base : "(unset)");
    EXPECT_EQ(endpoints.ws_base, c.expected_ws_base) << (c.api_base ? c.api_base : "(unset)");
    EXPECT_EQ(endpoints.agent_base, "http://api.goalscope.cn");
  }
  unsetenv("GSCOPE_API_BASE");
}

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
  const Case cases[] = {
      {"/Volumes/GOALSCOPE/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", true},
      {"/Applications/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", false},
      {"/Users/li/Downloads/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", true},
      {"/private/var/folders/x/AppTranslocation/1/d/GOALSCOPE-CN.app/Contents/MacOS/GOALSCOPE-CN", true},
      {"/opt/goalscope/GOALSCOPE-CN", false},
      {"/home/li/Volumes/GOALSCOPE-CN", false},
  };
  for (const Case& c : cases) EXPECT_EQ(install_warning_for(c.path).has_value(), c.warns) << c.path;
  EXPECT_EQ(*install_warning_for("/Volumes/x"),
            "检测到应用正从磁盘映像/下载目录/临时重定位路径运行：macOS 每次启动会更换路径，屏幕录制授权无法保存（每次重新弹权限）。"
            "请把 GOALSCOPE-CN.app 拖到 /Applications，退出后从 Applications 重新打开，再授权一次即可永久生效。");
}

}  // namespace
}  // namespace gscope
