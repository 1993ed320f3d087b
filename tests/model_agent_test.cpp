// The cloud agent as the writing studio reaches it: the agent base follows the stand-in the
// host is pointed at, the page's policy lets it fetch that base, and the stand-in's agent
// answers agent_generate and the page's /templates read as the studio expects.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "content_security_policy.hpp"
#include "endpoints.hpp"
#include "model_gateway.hpp"
#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace gscope {
namespace {

// Returns the space-separated words of the connect-src directive up to the next ';'. For example,
// "default-src 'self'; connect-src a b; img-src c" gives {a, b}. With no ';' after the directive,
// the length passed to substr is huge, so substr reads to the end.
std::vector<std::string> connect_sources(const std::string& policy) {
  auto start = policy.find("connect-src ") + std::string("connect-src ").size();
  std::istringstream words(policy.substr(start, policy.find(';', start) - start));
  std::vector<std::string> sources;
  for (std::string word; words >> word;) sources.push_back(word);
  return sources;
}

// The bases include one with a trailing slash, one without a scheme, and nullptr for unset. For
// each, the derived agent base must lack a trailing slash and appear verbatim among the
// connect-src sources of the policy built from {}.
TEST(AgentBase, IsAnOriginThePagePolicyLetsItFetch) {
  const char* bases[] = {"http://127.0.0.1:8123/api/predictx", "https://staging.example/api/",
                         "http://api.goalscope.cn/api/predictx", "127.0.0.1:8123/api", nullptr};
  for (const char* base : bases) {
    if (base)
      setenv("GSCOPE_API_BASE", base, 1);
    else
      unsetenv("GSCOPE_API_BASE");
    std::string agent = current_endpoints().agent_base;
    EXPECT_FALSE(agent.ends_with("/")) << agent;
    auto sources = connect_sources(content_security_policy({}));
    EXPECT_NE(std::find(sources.begin(), sources.end(), agent), sources.end())
        << (base ? base : "(unset)") << " → " << agent;
  }
  // Leaves the variable unset for later tests in the same process, whatever the loop ended on.
  unsetenv("GSCOPE_API_BASE");
}

// Signs in the certified expert, takes one match with status NS, and sends four generate requests
// that differ in consent, token and the expected outcome.
TEST(StandInAgent, WritesAboutTheMatchAndPublishesOnlyWithConsentAndASession) {
  test::standin_process standin({"--test-routes"});
  const auto& expert = standin.account_with_role("CERTIFIED_EXPERT");
  std::string token = test::sign_in(standin, expert.account, expert.password)["accessToken"];
  auto matches = test::call_api(standin, "GET", "/matches?status=NS&pageSize=1").json()["data"]["records"];
  ASSERT_FALSE(matches.empty());
  const auto& match = matches[0];
  // The article must name the away team: the localized name when the record holds it as a string,
  // else the plain name.
  std::string away = match["awayTeamNameI18n"].is_string() ? match["awayTeamNameI18n"] : match["awayTeamName"];

  struct Case {
    bool consent;
    std::string token;
    std::string mode;
    bool published;
    std::string publish_error;  // "" when absent
  };
  // Every case must yield an article, but only consent together with a valid token publishes it;
  // otherwise publishError gives the reason. The first request is expected in mode base and each
  // later one in rewrite.
  const Case cases[] = {
      {true, token, "base", true, ""},
      {true, token, "rewrite", true, ""},
      {false, token, "rewrite", false, "未同意同步，稿件未上架"},
      {true, "not-a-token", "rewrite", false, "登录已失效，稿件未上架"},
  };
  for (const Case& c : cases) {
    nlohmann::json request{{"account", expert.account}, {"matchId", match["id"]},   {"token", c.token},
                           {"consent", c.consent},      {"market", "HANDICAP"},     {"selection", "AWAY"},
                           {"marketLabel", "让胜负"},   {"selectionLabel", "客队"}, {"handicapLine", -0.5},
                           {"priceCents", 900},         {"quantNote", ""},          {"style", ""}};
    std::string reply = agent_generate(shared_http_client(), standin.base_url() + "/generate", request.dump());
    auto envelope = nlohmann::json::parse(reply);
    ASSERT_EQ(envelope["code"], 0) << reply;
    const auto& data = envelope["data"];
    EXPECT_NE(data["article"].get<std::string>().find(away), std::string::npos) << data["article"];
    EXPECT_NE(data["article"].get<std::string>().find("让胜负 · 客队"), std::string::npos) << data["article"];
    EXPECT_EQ(data["mode"], c.mode);
    EXPECT_EQ(data["published"], c.published);
    // value() returns "" when publishError is absent, which matches the empty expectation of the
    // published cases.
    EXPECT_EQ(data.value("publishError", ""), c.publish_error);
  }
  // The log keeps the requests, the session token hidden.
  auto logged = test::call_api(standin, "GET", "/__test/agent/requests").json()["data"]["generate"];
  // There is one entry per request, in sending order, so the first entry held a real token, which
  // the log shows as ***.
  ASSERT_EQ(logged.size(), 4u);
  EXPECT_EQ(logged[0]["token"], "***");
  EXPECT_EQ(logged[0]["matchId"], match["id"]);
}

// The app origin and the loopback origin get their own origin back in Access-Control-Allow-Origin,
// while another origin gets no such header. In every case the template body is still served with
// status 200.
TEST(StandInAgent, ServesTheTemplateToThePageOriginsOnly) {
  test::standin_process standin;
  struct Case {
    std::string origin;
    std::string allowed;  // the Access-Control-Allow-Origin answered, "" for none
  };
  const Case cases[] = {
      {"gscope://app", "gscope://app"},
      {"http://127.0.0.1:41234", "http://127.0.0.1:41234"},
      {"https://elsewhere.example", ""},
  };
  for (const Case& c : cases) {
    HttpResult result =
        shared_http_client().send({"GET", standin.base_url() + "/templates", {{"Origin", c.origin}}, {}});
    const auto& reply = std::get<HttpResponse>(result);
    ASSERT_EQ(reply.status, 200);
    auto envelope = nlohmann::json::parse(reply.body);
    EXPECT_EQ(envelope["code"], 0);
    EXPECT_FALSE(envelope["data"]["version"].get<std::string>().empty());
    EXPECT_FALSE(envelope["data"]["system"].get<std::string>().empty());
    // value_or("") maps a missing header to "", the expectation for a refused origin.
    EXPECT_EQ(std::string(reply.header("Access-Control-Allow-Origin").value_or("")), c.allowed) << c.origin;
  }
}

}  // namespace
}  // namespace gscope
