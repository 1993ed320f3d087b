#include "chat_exchange.hpp"

#include <nlohmann/json.hpp>

namespace gscope {

std::string chat_completions_url(std::string_view base_url) {
  auto end = base_url.find_last_not_of('/');
  base_url = end == std::string_view::npos ? std::string_view{} : base_url.substr(0, end + 1);
  return std::string(base_url) + "/chat/completions";
}

std::string chat_request_body(const LlmConfig& config, std::string_view system, std::string_view prompt) {
  // nlohmann::json keeps object keys sorted, which is the order the service is sent.
  nlohmann::json body = {
      {"model", config.model},
      {"messages",
       nlohmann::json::array({{{"role", "system"}, {"content", system}}, {{"role", "user"}, {"content", prompt}}})},
      {"temperature", 0.7},
  };
  if (config.enable_search) body["enable_search"] = true;
  // The texts come from the page and the secret store, both valid UTF-8; replace rather than
  // throw should one ever not be.
  return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::variant<std::string, ChatReplyNotJson, ChatReplyWithoutAnswer> chat_answer(std::string_view reply_text) {
  nlohmann::json reply;
  try {
    reply = nlohmann::json::parse(reply_text);
  } catch (const nlohmann::json::parse_error& error) {
    std::string text = error.what();
    if (text.starts_with("[json.exception.")) text.erase(0, text.find("] ") + 2);
    return ChatReplyNotJson{std::move(text)};
  }
  if (!reply.is_object()) return ChatReplyWithoutAnswer{};
  auto choices = reply.find("choices");
  if (choices == reply.end() || !choices->is_array() || choices->empty()) return ChatReplyWithoutAnswer{};
  const auto& first = (*choices)[0];
  if (!first.is_object()) return ChatReplyWithoutAnswer{};
  auto message = first.find("message");
  if (message == first.end() || !message->is_object()) return ChatReplyWithoutAnswer{};
  auto content = message->find("content");
  if (content == message->end() || !content->is_string()) return ChatReplyWithoutAnswer{};
  return content->get<std::string>();
}

}  // namespace gscope
