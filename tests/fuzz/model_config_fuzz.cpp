// The model configuration reader takes whatever text sits in the secret store.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "llm_config.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  auto read = gscope::read_llm_config(text);
  const auto* config = std::get_if<gscope::LlmConfig>(&read);
  if (config == nullptr) {
    if (std::get<gscope::LlmConfigError>(read).description.empty()) std::abort();
    return 0;
  }
  // Whatever it accepts is a JSON object whose fields say what the reader read.
  auto parsed = nlohmann::json::parse(text, nullptr, false);
  if (!parsed.is_object() || parsed.at("baseUrl") != config->base_url || parsed.at("model") != config->model)
    std::abort();
  if (parsed.value("enableSearch", false) != config->enable_search) std::abort();
  if (parsed.value("userKey", std::string()) != config->user_key) std::abort();
  if (parsed.value("platformKey", std::string()) != config->platform_key) std::abort();
  return 0;
}
