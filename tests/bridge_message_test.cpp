/*
 * Checks how read_bridge_message sorts a text into a command call, a shell call or a malformed
 * message, and how reply_text and event_text write their JSON. The malformed cases pin both the
 * exact error text and which id, if any, travels back with the refusal. They include texts that
 * fail only after the id was read, oversize texts, and nesting beyond 256 levels. A numeric id
 * that is not an integer comes back as its source text, as with 1.5 and 1e400.
 */
#include <gtest/gtest.h>

#include "bridge_message.hpp"

namespace gscope {
namespace {

TEST(BridgeMessage, ReadsCommandsAndShellOperations) {
  auto command = std::get<CommandCall>(read_bridge_message(R"({"id": 3, "cmd": "get_endpoints", "args": {"a": 1}})"));
  EXPECT_EQ(command.id, 3);
  EXPECT_EQ(command.name, "get_endpoints");
  EXPECT_EQ(command.args, json({{"a", 1}}));

  auto shell = std::get<ShellCall>(read_bridge_message(R"({"id": "w1", "shell": "window.focus"})"));
  EXPECT_EQ(shell.id, "w1");
  EXPECT_EQ(shell.operation, "window.focus");
  // A shell call without args gets an empty object rather than null.
  EXPECT_EQ(shell.args, json::object());
}

TEST(BridgeMessage, AnswersWhatCannotBeCarriedOut) {
  struct Case {
    std::string text;
    json id;
    std::string error;
  };
  // Where no usable id was read, the expected id is null; an object id counts as missing. A cmd
  // that is not a string gives "neither cmd nor shell" but still keeps the id.
  const Case cases[] = {
      {"{not json", nullptr, "malformed bridge message: not JSON"},
      {"[1, 2]", nullptr, "malformed bridge message: not an object"},
      {R"({"cmd": "get_endpoints"})", nullptr, "malformed bridge message: missing id"},
      {R"({"id": {}, "cmd": "get_endpoints"})", nullptr, "malformed bridge message: missing id"},
      {R"({"id": 1, "cmd": "x", "args": []})", 1, "malformed bridge message: args must be an object"},
      {R"({"id": 2, "cmd": 5})", 2, "malformed bridge message: neither cmd nor shell"},
      {"\"\xff\"", nullptr, "malformed bridge message: not JSON"},
      // Failing after the id was read: the refusal still reaches the call that sent it.
      {R"({"id": 8, "cmd": "x", "args": {"t": "\ud800"}})", 8, "malformed bridge message: not JSON"},
      {R"({"id": "a", "cmd": "x", "args": {"t": )", "a", "malformed bridge message: not JSON"},
      {R"({"id": 1e400, "cmd": "x"})", "1e400", "malformed bridge message: not JSON"},
      {R"({"id": 1.5, "cmd": "x"})", "1.5", "malformed bridge message: missing id"},
      {R"({"args": {"id": 5}, "cmd": "x"})", nullptr, "malformed bridge message: missing id"},
      {R"({"id": 6, "cmd": "x", "args": {"a": )" + std::string(257, '[') + std::string(257, ']') + "}}", 6,
       "malformed bridge message: nested deeper than 256 levels"},
  };
  for (const Case& c : cases) {
    // std::get throws if a text was read as a call, which fails the test for that case.
    auto bad = std::get<MalformedMessage>(read_bridge_message(c.text));
    EXPECT_EQ(bad.id, c.id) << c.text;
    EXPECT_EQ(bad.error, c.error) << c.text;
  }
}

TEST(BridgeMessage, ReadsNestingUpToTheLimit) {
  // The message and its args are two of the levels.
  std::string deepest = std::string(254, '[') + std::string(254, ']');
  auto command = std::get<CommandCall>(read_bridge_message(R"({"id": 1, "cmd": "x", "args": {"a": )" + deepest + "}}"));
  EXPECT_TRUE(command.args.at("a").is_array());
}

TEST(BridgeMessage, RefusesOversizeTextsUnread) {
  // Spaces alone would be refused as not JSON, so expecting the size error shows the length is
  // checked before any parsing.
  std::string huge(max_bridge_message_bytes + 1, ' ');
  auto bad = std::get<MalformedMessage>(read_bridge_message(huge));
  EXPECT_TRUE(bad.error.starts_with("bridge message too large")) << bad.error;
}

TEST(BridgeMessage, RepliesCarryValueOrErrorUnderTheId) {
  // A success carries value and no error key, a failure carries error and no value, and a null id
  // is written as null.
  EXPECT_EQ(json::parse(reply_text(7, {true, json{{"x", 1}}, {}})),
            json({{"id", 7}, {"ok", true}, {"value", {{"x", 1}}}}));
  EXPECT_EQ(json::parse(reply_text(nullptr, {false, nullptr, "boom"})),
            json({{"id", nullptr}, {"ok", false}, {"error", "boom"}}));
  // Bytes that are not UTF-8 in a result must not abort the reply.
  EXPECT_NO_THROW(reply_text(1, {true, std::string("a\xff"), {}}));
  // Events have no id; the name goes under event and the data under payload.
  EXPECT_EQ(json::parse(event_text("live://tick", {1, 2})), json({{"event", "live://tick"}, {"payload", {1, 2}}}));
}

}  // namespace
}  // namespace gscope
