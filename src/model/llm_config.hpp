// The model configuration kept in the secret store as one JSON text, and its strict reader:
// a generation must not run on a configuration that says two things at once (a key twice),
// holds a value of the wrong kind, lacks the address or model, or carries trailing text.
#pragma once

#include <string>
#include <string_view>
#include <variant>

namespace gscope {

// The secret store account that holds the configuration text.
inline constexpr std::string_view llm_config_account = "llm-config";

struct LlmConfig {
  std::string base_url;
  std::string model;
  bool enable_search = false;
  std::string platform_key;
  std::string user_key;
};

// Why a text is not a configuration, in words that never quote a value of the text (a key
// must not end up in an error text).
struct LlmConfigError {
  std::string description;
};

// One JSON object with `baseUrl` and `model` (texts), and optionally `enableSearch` (a
// boolean), `platformKey` and `userKey` (texts); other keys are ignored, whatever they hold.
// Empty texts are accepted here: the gateway reports them in its own words.
std::variant<LlmConfig, LlmConfigError> read_llm_config(std::string_view text);

}  // namespace gscope
