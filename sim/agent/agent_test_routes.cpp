#include <array>
#include <optional>
#include <string_view>

#include "agent/agent_routes.hpp"
#include "net/json_body.hpp"
#include "routes/routes.hpp"
#include "routes/test_route_guard.hpp"

// Test controls of the model service and the cloud agent: the scripted failure each answers
// with until told otherwise, and what each received. Present only with --test-routes.

namespace gscope::standin {
namespace {

// A linear search of the name table; an unknown or differently cased name yields nullopt, which
// the callers turn into a bad-request reply.
template <typename Mode, std::size_t N>
std::optional<Mode> mode_named(const std::array<std::pair<std::string_view, Mode>, N>& names,
                               std::string_view name) {
  for (const auto& [text, mode] : names)
    if (text == name) return mode;
  return std::nullopt;
}

// The reverse lookup; a mode missing from the table would be reported as an empty name.
template <typename Mode, std::size_t N>
std::string_view name_of(const std::array<std::pair<std::string_view, Mode>, N>& names, Mode mode) {
  for (const auto& [text, m] : names)
    if (m == mode) return text;
  return "";
}

// Each table lists every value of its enum (8, 6 and 3), so name_of finds a name for any mode
// stored on the desk.
constexpr std::array<std::pair<std::string_view, chat_mode>, 8> chat_modes{{
    {"normal", chat_mode::normal},
    {"emptyChoices", chat_mode::empty_choices},
    {"nullContent", chat_mode::null_content},
    {"emptyContent", chat_mode::empty_content},
    {"http502LongBody", chat_mode::http502_long_body},
    {"nonJson200", chat_mode::non_json_200},
    {"drop", chat_mode::drop},
    {"http401EchoesKey", chat_mode::http401_echoes_key},
}};

constexpr std::array<std::pair<std::string_view, generate_mode>, 6> generate_modes{{
    {"normal", generate_mode::normal},
    {"unpublished", generate_mode::unpublished},
    {"codeError", generate_mode::code_error},
    {"http404", generate_mode::http404},
    {"nonJson200", generate_mode::non_json_200},
    {"http401EchoesToken", generate_mode::http401_echoes_token},
}};

constexpr std::array<std::pair<std::string_view, templates_mode>, 3> templates_modes{{
    {"normal", templates_mode::normal},
    {"empty", templates_mode::empty},
    {"codeError", templates_mode::code_error},
}};

// The mode controls and reset end with this, so a test sees the modes in force after its change.
json modes_of(const agent_desk& desk) {
  return json{{"chat", name_of(chat_modes, desk.chat)},
              {"generate", name_of(generate_modes, desk.generate)},
              {"templates", name_of(templates_modes, desk.templates)}};
}

// POST {"mode": name}: how /v1/chat/completions answers from now on.
route_handler set_chat_mode(std::shared_ptr<agent_desk> desk) {
  return [desk](request_context& ctx) -> asio::awaitable<reply> {
    // A missing body, a missing or non-text mode, and an unknown name each give nullopt on the
    // way, so all of them end in the same refusal.
    auto body = json_object_body(ctx.req);
    auto name = body ? text_member(*body, "mode") : std::nullopt;
    auto mode = name ? mode_named(chat_modes, *name) : std::nullopt;
    if (!mode)
      co_return test_bad_request(
          "mode 须为 normal、emptyChoices、nullContent、emptyContent、http502LongBody、nonJson200、drop 或 http401EchoesKey");
    // The desk changes only once the name is known to be valid.
    desk->chat = *mode;
    co_return envelope_ok(modes_of(*desk));
  };
}

// POST {"generate"?: name, "templates"?: name}: how /generate and /templates answer.
route_handler set_agent_mode(std::shared_ptr<agent_desk> desk) {
  return [desk](request_context& ctx) -> asio::awaitable<reply> {
    auto body = json_object_body(ctx.req);
    if (!body) co_return test_bad_request("请求体须为 JSON 对象");
    // Starting from the current modes lets a body name just one of the two; a key that is present
    // but invalid becomes nullopt and refuses the whole request.
    std::optional<generate_mode> generate = desk->generate;
    std::optional<templates_mode> templates = desk->templates;
    if (body->contains("generate")) {
      auto name = text_member(*body, "generate");
      generate = name ? mode_named(generate_modes, *name) : std::nullopt;
    }
    if (body->contains("templates")) {
      auto name = text_member(*body, "templates");
      templates = name ? mode_named(templates_modes, *name) : std::nullopt;
    }
    if (!generate)
      co_return test_bad_request(
          "generate 须为 normal、unpublished、codeError、http404、nonJson200 或 http401EchoesToken");
    if (!templates) co_return test_bad_request("templates 须为 normal、empty 或 codeError");
    // Both are written only after both checks pass, so a bad templates name also leaves generate
    // unchanged.
    desk->generate = *generate;
    desk->templates = *templates;
    co_return envelope_ok(modes_of(*desk));
  };
}

route_handler recorded_requests(std::shared_ptr<agent_desk> desk) {
  return [desk](request_context&) -> asio::awaitable<reply> {
    // The logs are copied oldest first; each deque holds at most kept entries.
    json generate = json::array();
    for (const auto& entry : desk->generate_requests) generate.push_back(entry);
    json chat = json::array();
    for (const auto& entry : desk->chat_requests) chat.push_back(entry);
    co_return envelope_ok(json{{"generate", std::move(generate)}, {"chat", std::move(chat)}});
  };
}

// POST {"generate": bool}: true holds every /generate reply (after its request is logged)
// until a false lets them all go.
route_handler hold_replies(std::shared_ptr<agent_desk> desk) {
  return [desk](request_context& ctx) -> asio::awaitable<reply> {
    auto body = json_object_body(ctx.req);
    // The default iterator is only a placeholder: the !body test short-circuits before it is ever
    // compared.
    auto generate = body ? body->find("generate") : json::iterator{};
    if (!body || generate == body->end() || !generate->is_boolean())
      co_return test_bad_request("generate 须为布尔值");
    // The handler does not look at the gate's state first; the reply reports holding() after the
    // call.
    if (generate->get<bool>())
      desk->generate_gate.hold();
    else
      desk->generate_gate.release();
    co_return envelope_ok(json{{"generate", desk->generate_gate.holding()}});
  };
}

// Back to a fresh service: normal modes, empty logs, no article written yet, nothing held.
route_handler reset(std::shared_ptr<agent_desk> desk) {
  return [desk](request_context&) -> asio::awaitable<reply> {
    // The gate is released before the desk is replaced by a fresh agent_desk, so held replies are
    // let go. The assignment then clears the modes, the written set and both logs at once.
    desk->generate_gate.release();
    *desk = agent_desk{};
    co_return envelope_ok(modes_of(*desk));
  };
}

}  // namespace

// Each control goes through add_test_route under /__test, apart from the services' own paths.
void add_agent_test_routes(router& routes, std::shared_ptr<agent_desk> desk) {
  add_test_route(routes, http::verb::post, "/__test/model/mode", set_chat_mode(desk));
  add_test_route(routes, http::verb::post, "/__test/agent/mode", set_agent_mode(desk));
  add_test_route(routes, http::verb::get, "/__test/agent/requests", recorded_requests(desk));
  add_test_route(routes, http::verb::post, "/__test/agent/hold", hold_replies(desk));
  add_test_route(routes, http::verb::post, "/__test/agent/reset", reset(desk));
}

}  // namespace gscope::standin
