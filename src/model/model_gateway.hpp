// The host's door to language models: the model configuration in the secret store, one
// chat-completions request per generation, and the relay of a finished request to the cloud
// agent. Nothing is kept between calls: each generation reads the configuration afresh.
#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "command.hpp"
#include "credential_store.hpp"
#include "http_client.hpp"

namespace gscope {

inline constexpr std::chrono::seconds chat_time_limit{180};
inline constexpr std::chrono::seconds agent_time_limit{200};

// The model's answer, or CommandError with the gateway's text for the first failing step.
std::string llm_generate(CredentialStore& store, HttpClient& client, std::string_view system, std::string_view prompt,
                         bool use_platform_key);

// The agent's reply body as text, or CommandError ("云 agent …").
std::string agent_generate(HttpClient& client, const std::string& url, const std::string& body);

// llm_config_get, llm_config_set, llm_generate and agent_generate over `store` and the
// shared HTTP client. `store` must outlive the commands.
std::vector<CommandSpec> model_commands(CredentialStore& store);

}  // namespace gscope
