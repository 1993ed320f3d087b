// The host in browser mode under hostile input and exhausted limits, through its real
// bridge: each case once took it down, hung it or starved it; now it refuses and serves on.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/browser_host.hpp"
#include "support/refusing_port.hpp"
#include "support/silent_service.hpp"

namespace gscope::test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

constexpr auto reply_limit = 30s;

std::string nested_arrays(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The host still answers a plain command on a fresh connection.
void expect_serving(browser_host& host) {
  ASSERT_TRUE(host.running()) << "the host ended, signal " << host.end_signal();
  bridge_client page(host);
  page.call(99, "get_endpoints");
  auto reply = page.read_reply(reply_limit);
  ASSERT_TRUE(reply) << "no reply from the host";
  EXPECT_EQ((*reply)["ok"], true) << reply->dump();
}

TEST(HostLimits, DeepNestingIsRefusedAndTheHostServesOn) {
  struct Case {
    std::string name;
    std::string message;
    json id;  // the id the refusal is answered under
  };
  const std::string deep = nested_arrays(75'000);
  const Case cases[] = {
      {"args", R"({"id":1,"cmd":"get_endpoints","args":{"x":)" + deep + "}}", 1},
      {"id", R"({"id":)" + deep + R"(,"cmd":"get_endpoints"})", nullptr},
      {"event payload", R"({"id":3,"shell":"event.emit","args":{"event":"x","payload":)" + deep + "}}", 3},
      {"a million deep", R"({"id":4,"cmd":"get_endpoints","args":{"x":)" + nested_arrays(1'000'000) + "}}", 4},
  };
  browser_host host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bridge_client page(host);
    page.send_text(c.message);
    auto reply = page.read_reply(reply_limit);
    ASSERT_TRUE(reply) << "no reply; host running: " << host.running() << ", signal " << host.end_signal();
    EXPECT_EQ((*reply)["id"], c.id);
    EXPECT_EQ((*reply)["ok"], false);
    EXPECT_EQ((*reply)["error"], "malformed bridge message: nested deeper than 256 levels");
    expect_serving(host);
  }
}

// Messages and commands the host must refuse with a reply the page can match to its call,
// carrying the whole text, and go on serving.
TEST(HostLimits, RefusalsReachTheCallWhole) {
  using namespace std::string_literals;
  struct Case {
    std::string name;
    std::string message;
    json reply;
  };
  const Case cases[] = {
      {"restart in browser mode",
       R"({"id":1,"cmd":"app_restart","args":{}})",
       {{"id", 1}, {"ok", false}, {"error", "restart is not available in browser mode; reload the page"}}},
      {"a lone surrogate after the id",
       R"({"id":2,"cmd":"token_load","args":{"account":"\ud800"}})",
       {{"id", 2}, {"ok", false}, {"error", "malformed bridge message: not JSON"}}},
      {"an id no number type holds",
       R"({"id":1e400,"cmd":"get_endpoints"})",
       {{"id", "1e400"}, {"ok", false}, {"error", "malformed bridge message: not JSON"}}},
      {"U+0000 in a command name",
       R"({"id":4,"cmd":"a\u0000b"})",
       {{"id", 4}, {"ok", false}, {"error", "unknown command `a\0b`"s}}},
      {"a push target ffmpeg would read as an option",
       R"({"id":5,"cmd":"local_push_start","args":{"target":"-f","width":1280,"height":720,"fps":15}})",
       {{"id", 5}, {"ok", false}, {"error", "推流地址不能以“-”开头"}}},
  };
  browser_host host;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    bridge_client page(host);
    page.send_text(c.message);
    auto reply = page.read_reply(reply_limit);
    ASSERT_TRUE(reply) << "no reply";
    EXPECT_EQ(*reply, c.reply);
    expect_serving(host);
  }
  // Only the bridge's own path upgrades.
  EXPECT_THROW(bridge_client(host, "/bridgeX"), boost::beast::system_error);
  expect_serving(host);
}

// Runs `step` until `done` holds, for at most 30 s.
template <typename Done, typename Step>
bool keep_until(Done done, Step step) {
  auto deadline = std::chrono::steady_clock::now() + 30s;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    step();
  }
  return true;
}

TEST(HostLimits, ThePageReconnectsAfterDescriptorsRanOut) {
  constexpr int limit = 64;
  struct Case {
    std::string name;
    UniqueFd (*connect)(const browser_host&);
    int connections;
  };
  const Case cases[] = {
      // Idle connections never show a key: the host keeps only a few of them.
      {"idle, 100 beyond the limit", [](const browser_host& host) { return idle_connection(host.port()); },
       limit + 100},
      // Connections with the key are the page's own: they run the host out of descriptors.
      {"keyed, up to the limit", &keyed_connection, limit + 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    browser_host host({.descriptor_limit = limit});
    std::vector<UniqueFd> held;
    for (int i = 0; i < c.connections; ++i) held.push_back(c.connect(host));
    std::printf("[ %s ] %d connections held, the host at %d of %d descriptors\n", c.name.c_str(), c.connections,
                open_descriptors(host.pid()), limit);
    if (c.connect == &keyed_connection) {
      // The host has met the limit (its accepts fail) before the page comes back.
      ASSERT_TRUE(
          keep_until([&] { return open_descriptors(host.pid()) >= limit; }, [] { std::this_thread::sleep_for(10ms); }));
      held.clear();
    }
    expect_serving(host);
  }
}

// Generations that wait on a silent model or agent hold none of the threads the platform's
// calls are answered on: a platform call is answered while every one of them is held. The
// platform here refuses connections, so its answer (an error) is immediate once a thread
// takes the call.
TEST(HostLimits, PlatformCallsAreAnsweredWhileGenerationsHang) {
  struct Case {
    std::string name;
    std::string command;
    int calls;
  };
  const Case cases[] = {
      {"six cloud-agent generations", "agent_generate", 6},
      {"two model generations", "llm_generate", 2},
  };
  refusing_port platform;
  silent_service silent;
  const std::string silent_base = "http://127.0.0.1:" + std::to_string(silent.port());
  browser_host host(
      {.environment = {{"GSCOPE_API_BASE", "http://127.0.0.1:" + std::to_string(platform.port()) + "/api/predictx"}}});
  bridge_client page(host);
  page.call(1, "llm_config_set",
            {{"config", json{{"baseUrl", silent_base + "/v1"}, {"model", "m"}, {"userKey", "uk-silent"}}.dump()}});
  ASSERT_EQ((*page.read_reply(reply_limit))["ok"], true);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    json args = c.command == "agent_generate" ? json{{"url", silent_base + "/generate"}, {"body", R"({"matchId":"1"})"}}
                                              : json{{"system", "s"}, {"prompt", "p"}, {"usePlatformKey", false}};
    for (int i = 0; i < c.calls; ++i) page.call(100 + i, c.command, args);
    ASSERT_TRUE(silent.wait_until_held(c.calls)) << "held " << silent.held();

    auto asked = std::chrono::steady_clock::now();
    page.call(2, "api_request", {{"method", "GET"}, {"path", "/matches"}, {"body", nullptr}, {"token", nullptr}});
    auto reply = page.read_reply(reply_limit);
    auto waited = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - asked).count();
    ASSERT_TRUE(reply) << "no reply to a platform call while the generations hang";
    EXPECT_EQ((*reply)["id"], 2) << "a generation ended first: " << reply->dump();
    EXPECT_EQ((*reply)["ok"], false) << "the platform refuses connections: " << reply->dump();
    EXPECT_EQ(silent.held(), c.calls) << "the generations must still be held when the platform call is answered";
    std::printf("[ %s ] platform call answered in %.1f ms with %d generations held\n", c.name.c_str(), waited, c.calls);

    silent.let_go();
    for (int i = 0; i < c.calls; ++i) {
      auto ended = page.read_reply(reply_limit);
      ASSERT_TRUE(ended);
      EXPECT_EQ((*ended)["ok"], false);
    }
  }
  page.call(3, "llm_config_set", {{"config", ""}});
  page.read_reply(reply_limit);
}

// A window that stops reading while capture frames stream to it: its queue stays bounded in
// bytes (the oldest frames go), so the host's resident memory does too.
TEST(HostLimits, AStalledWindowDoesNotGrowTheHost) {
  constexpr int frames = 250;
  const std::string frame(2 * 1024 * 1024, 'A');
  browser_host host;
  bridge_client stalled(host, "/bridge", "widget");  // never reads from here on
  bridge_client feeder(host);
  feeder.call(1, "get_endpoints");
  ASSERT_TRUE(feeder.read_reply(reply_limit));
  long before = host.resident_kb();
  long peak = before;
  for (int i = 0; i < frames; ++i) {
    feeder.send_text(json{{"id", 10 + i},
                          {"shell", "event.emit"},
                          {"args", {{"event", "capture://frame"}, {"target", "widget"}, {"payload", frame}}}}
                         .dump());
    auto reply = feeder.read_reply(reply_limit);
    ASSERT_TRUE(reply) << "no reply to frame " << i;
    ASSERT_EQ((*reply)["ok"], true) << reply->dump();
    peak = std::max(peak, host.resident_kb());
  }
  std::printf("stalled window fed %d MB of frames: resident %ld MB before, %ld MB at most\n", frames * 2, before / 1024,
              peak / 1024);
  EXPECT_LT(peak - before, 200 * 1024) << "the host grew with what the stalled window did not read";
  expect_serving(host);
}

}  // namespace
}  // namespace gscope::test
