#include "model_gateway.hpp"

#include <variant>

#include "chat_exchange.hpp"
#include "error_body.hpp"
#include "llm_config.hpp"
#include "utf8.hpp"

namespace gscope {
namespace {

// Failures of the exchange, in the gateway's two wordings: the request did not get a reply
// ("… 请求: "), or the reply broke off ("… 读取: ").
const HttpResponse& reply_or_throw(const HttpResult& result, std::string_view request_prefix,
                                   std::string_view read_prefix) {
  if (const auto* failure = std::get_if<HttpFailure>(&result)) {
    std::string_view prefix = failure->kind == HttpFailureKind::ReadingBody ? read_prefix : request_prefix;
    throw CommandError(std::string(prefix) + failure->description);
  }
  return std::get<HttpResponse>(result);
}

void throw_on_error_status(long status, const std::string& text, std::string_view prefix) {
  if (status >= 400) {
    throw CommandError(std::string(prefix) + std::to_string(status) + ": " + first_characters(text));
  }
}

LlmConfig load_config(CredentialStore& store) {
  std::optional<std::string> stored;
  try {
    stored = store.load(llm_config_account);
  } catch (const CredentialError& error) {
    throw CommandError(error.what());
  }
  if (!stored) throw CommandError("未配置模型：请在设置里填写 API 地址 / 模型 / Key");
  auto read = read_llm_config(*stored);
  if (const auto* error = std::get_if<LlmConfigError>(&read)) {
    throw CommandError("配置解析: " + error->description);
  }
  return std::get<LlmConfig>(std::move(read));
}

// A service may quote the key it was sent in its error page (some do, for a refused key);
// the key must still never reach an error text.
std::string without_key(std::string text, const std::string& key) {
  if (key.empty()) return text;
  for (auto at = text.find(key); at != std::string::npos; at = text.find(key, at + 3))
    text.replace(at, key.size(), "***");
  return text;
}

// The `token` of an agent request body; "" when there is none (then nothing is hidden).
std::string session_token_of(const std::string& body) {
  json request = json::parse(body, nullptr, false);
  if (!request.is_object()) return {};
  auto token = request.find("token");
  return token != request.end() && token->is_string() ? token->get<std::string>() : std::string();
}

}  // namespace

std::string llm_generate(CredentialStore& store, HttpClient& client, std::string_view system, std::string_view prompt,
                         bool use_platform_key) {
  LlmConfig config = load_config(store);
  // The key is checked before the address, so a configuration lacking both names the key.
  const std::string& key = use_platform_key ? config.platform_key : config.user_key;
  if (key.empty()) {
    throw CommandError(use_platform_key ? "平台模型 Key 未配置（设置 → 平台 Key）"
                                        : "请先在设置里填写你自己的模型 Key");
  }
  if (config.base_url.empty() || config.model.empty()) throw CommandError("模型配置不完整（地址/模型）");

  HttpRequest request{"POST",
                      chat_completions_url(config.base_url),
                      {{"Authorization", "Bearer " + key}, {"Content-Type", "application/json"}},
                      chat_request_body(config, system, prompt)};
  HttpResult result = client.send(request, chat_time_limit);
  try {
    const HttpResponse& response = reply_or_throw(result, "LLM 请求: ", "LLM 读取: ");
    std::string text = to_utf8_lossy(response.body);
    if (response.status >= 400) throw_on_error_status(response.status, without_key(std::move(text), key), "LLM HTTP ");

    auto answer = chat_answer(text);
    if (const auto* not_json = std::get_if<ChatReplyNotJson>(&answer)) {
      throw CommandError("LLM 解析: " + not_json->description);
    }
    if (std::holds_alternative<ChatReplyWithoutAnswer>(answer)) throw CommandError("LLM 无返回内容");
    return std::get<std::string>(std::move(answer));
  } catch (const CommandError& error) {
    throw CommandError(without_key(error.what(), key));
  }
}

std::string agent_generate(HttpClient& client, const std::string& url, const std::string& body) {
  HttpRequest request{"POST", url, {{"Content-Type", "application/json"}}, body};
  HttpResult result = client.send(request, agent_time_limit);
  // The request carries the session token, which an agent may quote in its error page.
  std::string token = session_token_of(body);
  try {
    const HttpResponse& response = reply_or_throw(result, "云 agent 请求: ", "云 agent 读取: ");
    std::string text = to_utf8_lossy(response.body);
    if (response.status >= 400)
      throw_on_error_status(response.status, without_key(std::move(text), token), "云 agent HTTP ");
    return text;
  } catch (const CommandError& error) {
    throw CommandError(without_key(error.what(), token));
  }
}

std::vector<CommandSpec> model_commands(CredentialStore& store) {
  auto text = [](const json& args, const char* key) { return args.at(key).get<std::string>(); };
  return {
      {"llm_config_get",
       {},
       Execution::Inline,
       [&store](const json&) -> json {
         try {
           auto stored = store.load(llm_config_account);
           return stored ? json(*stored) : json(nullptr);
         } catch (const CredentialError& error) {
           throw CommandError(error.what());
         }
       }},
      // Stored verbatim, unread: a text that is not a configuration is reported by the next
      // generation, and reads back unchanged.
      {"llm_config_set",
       {{"config", ArgType::Text}},
       Execution::Inline,
       [&store, text](const json& args) -> json {
         try {
           store.store(llm_config_account, text(args, "config"));
           return nullptr;
         } catch (const CredentialError& error) {
           throw CommandError(error.what());
         }
       }},
      {"llm_generate",
       {{"system", ArgType::Text}, {"prompt", ArgType::Text}, {"usePlatformKey", ArgType::Boolean}},
       Execution::Long,
       [&store, text](const json& args) -> json {
         return llm_generate(store, shared_http_client(), text(args, "system"), text(args, "prompt"),
                             args.at("usePlatformKey").get<bool>());
       }},
      {"agent_generate",
       {{"url", ArgType::Text}, {"body", ArgType::Text}},
       Execution::Long,
       [text](const json& args) -> json {
         return agent_generate(shared_http_client(), text(args, "url"), text(args, "body"));
       }},
  };
}

}  // namespace gscope
