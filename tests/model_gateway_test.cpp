// The model gateway's four commands against the real secret store (gnome-keyring under
// scripts/with-keyring) and the stand-in's model service and cloud agent over loopback.
// Every test writes the one "llm-config" item, so they hold a lock on it (tests/CMakeLists.txt).
#include "model_gateway.hpp"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "llm_config.hpp"
#include "support/refusing_port.hpp"
#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace gscope {
namespace {

using nlohmann::ordered_json;

constexpr const char* user_key = "uk-user-key-9931";
constexpr const char* platform_key = "pk-platform-key-4417";
const std::string prompt =
    "比赛：皇家布达佩斯 vs 布拉格城（欧联）\n开赛时间：2026-12-14 20:00\n用户推荐方向：让胜负 · 客队";

// A command's outcome: its JSON result, or its error text.
struct Outcome {
  std::optional<json> result;
  std::string error;
};

// Replaces {base} in a configuration template with the stand-in's root.
std::string with_base(std::string text, const std::string& base) {
  for (auto at = text.find("{base}"); at != std::string::npos; at = text.find("{base}")) text.replace(at, 6, base);
  return text;
}

// Counts code points by their lead bytes, independently of the gateway's own cut.
std::size_t code_points(const std::string& text) {
  std::size_t n = 0;
  for (unsigned char c : text) n += (c & 0xC0) != 0x80;
  return n;
}

class ModelGatewayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (CommandSpec& command : model_commands(*store_)) commands_.emplace(command.name, std::move(command));
    store_->clear(llm_config_account);
  }
  void TearDown() override { store_->clear(llm_config_account); }

  Outcome run(const std::string& name, const json& args) {
    try {
      return {commands_.at(name).handler(args), {}};
    } catch (const CommandError& error) {
      return {std::nullopt, error.what()};
    }
  }
  Outcome generate(bool use_platform_key, const std::string& system = "系统") {
    return run("llm_generate", {{"system", system}, {"prompt", prompt}, {"usePlatformKey", use_platform_key}});
  }
  void configure(const std::string& text) { ASSERT_TRUE(run("llm_config_set", {{"config", text}}).result); }

  void set_chat_mode(const std::string& mode) {
    ASSERT_EQ(test::post_json(standin_, "/__test/model/mode", {{"mode", mode}}).status, 200u) << mode;
  }
  void set_agent_mode(const std::string& mode) {
    ASSERT_EQ(test::post_json(standin_, "/__test/agent/mode", {{"generate", mode}}).status, 200u) << mode;
  }
  // What the stand-in recorded: {generate: [...], chat: [{keyTail, body}]}.
  ordered_json recorded() {
    auto reply = test::call_api(standin_, "GET", "/__test/agent/requests");
    return ordered_json::parse(reply.body)["data"];
  }

  test::standin_process standin_{{"--test-routes"}};
  std::unique_ptr<CredentialStore> store_ = make_platform_credential_store();
  std::map<std::string, CommandSpec> commands_;
};

TEST_F(ModelGatewayTest, ConfigurationsAreCheckedInOrderBeforeAnythingIsSent) {
  struct Case {
    std::optional<std::string> config;  // nothing: no item stored
    bool use_platform_key;
    std::string error;  // the whole text, or its start when `prefix_only`
    bool prefix_only = false;
  };
  const Case cases[] = {
      {std::nullopt, false, "未配置模型：请在设置里填写 API 地址 / 模型 / Key"},
      {"不是 JSON", false, "配置解析: ", true},
      {R"({"baseUrl":"{base}/v1","userKey":"uk-user-key-9931"})", false, "配置解析: missing field `model`"},
      {R"({"baseUrl":"{base}/v1","model":"m","model":"n","userKey":"uk-user-key-9931"})", false,
       "配置解析: duplicate field `model`"},
      // platformKey defaults to "", and the key is checked before the address.
      {R"({"baseUrl":"{base}/v1/","model":"m","userKey":"uk-user-key-9931"})", true,
       "平台模型 Key 未配置（设置 → 平台 Key）"},
      {R"({"baseUrl":"","model":""})", false, "请先在设置里填写你自己的模型 Key"},
      {R"({"baseUrl":"","model":""})", true, "平台模型 Key 未配置（设置 → 平台 Key）"},
      {R"({"baseUrl":"{base}/v1","model":"","userKey":"uk-user-key-9931"})", false, "模型配置不完整（地址/模型）"},
      {R"({"baseUrl":"","model":"m","platformKey":"pk-platform-key-4417"})", true, "模型配置不完整（地址/模型）"},
      // "/" is not empty, so it passes the check and fails as an address.
      {R"({"baseUrl":"/","model":"m","userKey":"uk-user-key-9931"})", false, "LLM 请求: ", true},
  };
  for (const Case& c : cases) {
    if (c.config)
      configure(with_base(*c.config, standin_.base_url()));
    else
      store_->clear(llm_config_account);
    Outcome outcome = generate(c.use_platform_key);
    std::string label = c.config.value_or("(none)") + (c.use_platform_key ? " platform" : " own");
    ASSERT_FALSE(outcome.result) << label;
    if (c.prefix_only)
      EXPECT_TRUE(outcome.error.starts_with(c.error)) << label << ": " << outcome.error;
    else
      EXPECT_EQ(outcome.error, c.error) << label;
    EXPECT_EQ(outcome.error.find("key-"), std::string::npos) << outcome.error;
  }
  EXPECT_TRUE(recorded()["chat"].empty()) << "nothing reaches the service before the checks pass";
}

TEST_F(ModelGatewayTest, SendsTheChosenKeyAndTheBodyInKeyOrderToTheTrimmedAddress) {
  struct Case {
    std::string config;
    bool use_platform_key;
    std::string key_tail;
    std::string body;  // as the service parsed it, keys in received order
  };
  const std::string messages =
      R"("messages":[{"content":"系统","role":"system"},{"content":")" + ordered_json(prompt).dump().substr(1);
  const Case cases[] = {
      {R"({"baseUrl":"{base}/v1/","model":"m1","userKey":"uk-user-key-9931"})", false, "9931",
       "{" + messages + R"(,"role":"user"}],"model":"m1","temperature":0.7})"},
      {R"({"baseUrl":"{base}/v1///","model":"m2","enableSearch":false,"platformKey":"pk-platform-key-4417","userKey":"u"})",
       true, "4417", "{" + messages + R"(,"role":"user"}],"model":"m2","temperature":0.7})"},
      {R"({"baseUrl":"{base}/v1","model":"m3","enableSearch":true,"userKey":"uk-user-key-9931"})", false, "9931",
       R"({"enable_search":true,)" + messages + R"(,"role":"user"}],"model":"m3","temperature":0.7})"},
  };
  for (const Case& c : cases) {
    configure(with_base(c.config, standin_.base_url()));
    Outcome outcome = generate(c.use_platform_key);
    ASSERT_TRUE(outcome.result) << c.config << ": " << outcome.error;
    // The stand-in writes about the match the prompt names.
    EXPECT_NE(outcome.result->get<std::string>().find("布拉格城"), std::string::npos) << *outcome.result;
    auto last = recorded()["chat"].back();
    EXPECT_EQ(last["keyTail"], c.key_tail) << c.config;
    EXPECT_EQ(last["body"].dump(), c.body) << c.config;
  }
}

TEST_F(ModelGatewayTest, RepliesWithoutAnAnswerOrWithAnErrorBecomeItsTexts) {
  configure(with_base(R"({"baseUrl":"{base}/v1","model":"m","userKey":"uk-user-key-9931"})", standin_.base_url()));
  struct Case {
    std::string mode;
    std::optional<std::string> answer;  // the exact answer, when one is expected
    std::string error_start;            // else the error text's start
  };
  const Case cases[] = {
      {"emptyChoices", std::nullopt, "LLM 无返回内容"},
      {"nullContent", std::nullopt, "LLM 无返回内容"},
      {"emptyContent", "", ""},
      {"nonJson200", std::nullopt, "LLM 解析: "},
      {"drop", std::nullopt, "LLM 请求: "},
      {"http502LongBody", std::nullopt, "LLM HTTP 502: "},
      // The service quotes the key it was sent; the text shows "***" in its place.
      {"http401EchoesKey", std::nullopt, "LLM HTTP 401: "},
  };
  for (const Case& c : cases) {
    set_chat_mode(c.mode);
    Outcome outcome = generate(false);
    if (c.answer) {
      ASSERT_TRUE(outcome.result) << c.mode << ": " << outcome.error;
      EXPECT_EQ(*outcome.result, *c.answer) << c.mode;
      continue;
    }
    ASSERT_FALSE(outcome.result) << c.mode;
    EXPECT_TRUE(outcome.error.starts_with(c.error_start)) << c.mode << ": " << outcome.error;
    EXPECT_EQ(outcome.error.find("key-"), std::string::npos) << outcome.error;
    if (c.error_start == "LLM 无返回内容") EXPECT_EQ(outcome.error, c.error_start);
  }

  // The 502 body is 1,000 Chinese characters; the text carries exactly its first 300.
  set_chat_mode("http502LongBody");
  HttpResult direct = shared_http_client().send(
      {"POST", standin_.base_url() + "/v1/chat/completions", {{"Authorization", "Bearer x"}}, "{\"messages\":[]}"});
  const std::string& body = std::get<HttpResponse>(direct).body;
  ASSERT_EQ(code_points(body), 1000u);
  Outcome outcome = generate(false);
  ASSERT_FALSE(outcome.result);
  std::string cut = outcome.error.substr(std::string("LLM HTTP 502: ").size());
  EXPECT_EQ(code_points(cut), 300u);
  EXPECT_TRUE(body.starts_with(cut));
  EXPECT_EQ(cut.size(), 900u) << "three bytes a character";
}

TEST_F(ModelGatewayTest, TheConfigurationIsStoredUnreadAndReadBackUnchanged) {
  EXPECT_EQ(*run("llm_config_get", json::object()).result, nullptr);
  for (const std::string text : {"不是 JSON {", R"({"baseUrl":"x","model":"m","userKey":"uk-user-key-9931"})", ""}) {
    configure(text);
    EXPECT_EQ(*run("llm_config_get", json::object()).result, text);
  }
  configure("不是 JSON {");
  EXPECT_TRUE(generate(false).error.starts_with("配置解析: "));
  EXPECT_EQ(*run("llm_config_get", json::object()).result, "不是 JSON {");
}

TEST_F(ModelGatewayTest, TheAgentReplyIsReturnedUnreadUnlessItIsAnError) {
  test::refusing_port closed;
  const std::string url = standin_.base_url() + "/generate";
  const std::string request =
      R"({"account":"expert","matchId":"none","token":"","consent":false,"market":"HANDICAP","selection":"AWAY"})";
  struct Case {
    std::string mode;
    std::string url;
    std::optional<std::string> reply;  // exactly, when it succeeds
    std::string error;                 // else the whole error text, or its start for a send failure
  };
  const Case cases[] = {
      {"normal", url, R"({"code":404,"message":"比赛不存在：none","data":null})", ""},
      {"nonJson200", url, "稿件生成中，请稍后", ""},
      {"http404", url, std::nullopt, "云 agent HTTP 404: 404 page not found"},
      {"normal", "http://127.0.0.1:" + std::to_string(closed.port()) + "/generate", std::nullopt, "云 agent 请求: "},
      {"normal", "not a url", std::nullopt, "云 agent 请求: "},
  };
  for (const Case& c : cases) {
    set_agent_mode(c.mode);
    Outcome outcome = run("agent_generate", {{"url", c.url}, {"body", request}});
    if (c.reply) {
      ASSERT_TRUE(outcome.result) << c.mode << ": " << outcome.error;
      EXPECT_EQ(*outcome.result, *c.reply) << c.mode;
    } else if (c.error.ends_with(": ")) {
      EXPECT_TRUE(outcome.error.starts_with(c.error)) << c.url << ": " << outcome.error;
    } else {
      EXPECT_EQ(outcome.error, c.error) << c.mode;
    }
  }
  // The agent received the body as it was given.
  EXPECT_EQ(recorded()["generate"].back().dump(), request);
}

// The studio's request carries the session token; an agent that quotes it in its error page
// must not put it into the text the page shows.
TEST_F(ModelGatewayTest, TheSessionTokenNeverReachesAnAgentErrorText) {
  const std::string token = "session-token-7731-secret";
  json request{{"account", "expert"}, {"matchId", "none"}, {"token", token}, {"consent", true}};
  set_agent_mode("http401EchoesToken");
  Outcome outcome = run("agent_generate", {{"url", standin_.base_url() + "/generate"}, {"body", request.dump()}});
  ASSERT_FALSE(outcome.result);
  EXPECT_EQ(outcome.error, "云 agent HTTP 401: token rejected: ***");
}

}  // namespace
}  // namespace gscope
