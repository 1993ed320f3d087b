// The chat-completions exchange in the OpenAI form: the request the gateway sends and the
// answer it takes from the reply.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "llm_config.hpp"

namespace gscope {

// `base_url` without its trailing "/" characters, followed by "/chat/completions".
std::string chat_completions_url(std::string_view base_url);

// The compact JSON body, keys in lexicographic order: enable_search (only when true),
// messages (system, then user), model, temperature 0.7.
std::string chat_request_body(const LlmConfig& config, std::string_view system, std::string_view prompt);

struct ChatReplyNotJson {
  std::string description;
};
struct ChatReplyWithoutAnswer {};

// choices[0].message.content of a reply text, exactly as received (an empty text included).
std::variant<std::string, ChatReplyNotJson, ChatReplyWithoutAnswer> chat_answer(std::string_view reply_text);

}  // namespace gscope
