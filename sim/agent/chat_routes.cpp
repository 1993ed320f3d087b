/*
 * Serves the chat-completions endpoint that the model gateway calls. Each request is logged when
 * test routes are on, then checked for a Bearer key and a messages array. It is then answered
 * either by the scripted failure that agent_desk::chat selects or by a completion written from the
 * first user message. Style-learning prompts get a style instruction; any other prompt gets an
 * article about the match it names, seeded by the whole prompt.
 */
#include <string>

#include "agent/agent_routes.hpp"
#include "agent/article_writer.hpp"
#include "net/json_body.hpp"
#include "net/shared_state.hpp"

// The chat-completions service as the model gateway calls it: POST /v1/chat/completions with
// a Bearer key and {model, messages, temperature[, enable_search]}, answered in the OpenAI
// form. The answer is written from the user message, so it names the match the prompt names.
// The test controls script the broken answers the gateway must turn into its error texts.

namespace gscope::standin {
namespace {

reply openai_error(http::status status, std::string_view message, std::string_view type) {
  return json_reply(status,
                    json{{"error", {{"message", message}, {"type", type}, {"code", nullptr}}}});
}

// The key presented, or "" without a Bearer header.
std::string bearer_key(const request& req) {
  // Only the exact, case-sensitive "Bearer " prefix counts. Any other scheme, or a missing header,
  // yields an empty key, which the route answers with 401.
  auto field = req[http::field::authorization];
  std::string_view value(field.data(), field.size());
  constexpr std::string_view scheme = "Bearer ";
  return value.starts_with(scheme) ? std::string(value.substr(scheme.size())) : std::string();
}

// The last four characters of a key: enough for a test to tell the user's key from the
// platform's, never the whole key in a reply.
std::string key_tail(const std::string& key) {
  return key.size() <= 4 ? key : key.substr(key.size() - 4);
}

// Returns the content of the first message with the given role whose content is a string. Later
// messages with that role are ignored, as are non-string contents such as arrays of parts; no
// match gives "".
std::string message_text(const json& messages, std::string_view role) {
  for (const auto& m : messages) {
    if (m.is_object() && m.value("role", "") == role && m.contains("content") &&
        m["content"].is_string())
      return m["content"].get<std::string>();
  }
  return {};
}

// content is JSON so that the scripted modes can send null or "" inside an otherwise well-formed
// completion. The id, the timestamp and the token counts are fixed.
json completion(const json& content, const std::string& model) {
  json message{{"role", "assistant"}, {"content", content}};
  return json{
      {"id", "chatcmpl-standin"},
      {"object", "chat.completion"},
      {"created", 0},
      {"model", model},
      {"choices", json::array({{{"index", 0}, {"message", message}, {"finish_reason", "stop"}}})},
      {"usage", {{"prompt_tokens", 0}, {"completion_tokens", 0}, {"total_tokens", 0}}}};
}

// Repeats a 16-entry cycle of single characters, so an argument of 1000 gives 62 full rounds plus
// the first 8 entries.
std::string long_chinese_text(std::size_t characters) {
  static constexpr std::string_view cycle[] = {"上", "游", "服", "务", "暂", "时", "不", "可",
                                               "用", "，", "请", "稍", "后", "再", "试", "。"};
  std::string text;
  for (std::size_t i = 0; i < characters; ++i) text += cycle[i % std::size(cycle)];
  return text;
}

}  // namespace

// Bodies over 256 KiB are logged by their size alone. Below that, the parsed object is logged, or
// the raw body text when parsed is empty, so the 4 MiB route can accept bodies it logs only by
// size.
json recorded_body(const request& req, const std::optional<json>& parsed) {
  constexpr std::size_t limit = 256 * 1024;
  if (req.body().size() > limit) return json{{"omittedBytes", req.body().size()}};
  return parsed ? *parsed : json(req.body());
}

void add_chat_routes(router& routes, std::shared_ptr<agent_desk> desk) {
  routes.add(
      {.method = http::verb::post,
       .pattern = "/v1/chat/completions",
       .throttled = false,
       .body_limit = 4 << 20,
       .handle = [desk](request_context& ctx) -> asio::awaitable<reply> {
         // Logging comes before any check, so requests with no key or a bad body still appear in
         // chat_requests, showing only the key's last four characters.
         std::string key = bearer_key(ctx.req);
         auto body = json_object_body(ctx.req);
         if (ctx.state.options.test_routes) {
           agent_desk::remember(desk->chat_requests, json{{"keyTail", key_tail(key)},
                                                          {"body", recorded_body(ctx.req, body)}});
         }
         // The key check runs before the body check, and both run before the scripted modes, so a
         // scripted failure only reaches requests that have a key and a messages array.
         if (key.empty())
           co_return openai_error(http::status::unauthorized, "缺少 API Key",
                                  "invalid_request_error");
         if (!body || !body->contains("messages") || !(*body)["messages"].is_array())
           co_return openai_error(http::status::bad_request, "请求体须为含 messages 的 JSON 对象",
                                  "invalid_request_error");
         std::string model = body->value("model", "");
         // Every scripted mode returns before the prompt is read; only normal falls through to
         // writing an answer.
         switch (desk->chat) {
           case chat_mode::empty_choices:
             co_return json_reply(http::status::ok, json{{"choices", json::array()}});
           case chat_mode::null_content:
             co_return json_reply(http::status::ok, completion(nullptr, model));
           case chat_mode::empty_content:
             co_return json_reply(http::status::ok, completion("", model));
           case chat_mode::http502_long_body:
             co_return bytes_reply(http::status::bad_gateway, "text/plain; charset=utf-8",
                                   long_chinese_text(1000));
           case chat_mode::non_json_200:
             co_return bytes_reply(http::status::ok, "text/html; charset=utf-8",
                                   "<html><body>网关维护中</body></html>");
           case chat_mode::http401_echoes_key:
             co_return openai_error(http::status::unauthorized,
                                    "Incorrect API key provided: " + key, "invalid_request_error");
           case chat_mode::drop: {
             reply cut = bytes_reply(http::status::ok, "text/plain", "");
             cut.cut_unanswered = true;
             co_return cut;
           }
           case chat_mode::normal:
             break;
         }
         // The prompt is both the source of the subject and the seed, so sending the same prompt
         // again produces the same article.
         std::string prompt = message_text((*body)["messages"], "user");
         std::string answer = is_style_request(prompt)
                                  ? write_style_instruction(prompt)
                                  : write_article(subject_of_prompt(prompt), prompt);
         co_return json_reply(http::status::ok, completion(answer, model));
       }});
}

}  // namespace gscope::standin
