/*
 * Exposes the credential store to the page as three inline commands that store, load and clear a
 * secret per account. Each handler runs its store call through translate_failures. That turns a
 * CredentialError into a CommandError carrying the same text, so the page receives the store's own
 * message.
 */
#include "credential_store.hpp"

namespace gscope {
namespace {

template <typename Operation>
json translate_failures(Operation operation) {
  try {
    return operation();
  } catch (const CredentialError& error) {
    throw CommandError(error.what());
  }
}

}  // namespace

std::vector<CommandSpec> credential_commands(CredentialStore& store) {
  // at() cannot miss here: resolve has already checked that each declared key is present and a
  // string.
  auto text = [](const json& args, const char* key) { return args.at(key).get<std::string>(); };
  return {
      {"token_store",
       {{"account", ArgType::Text}, {"secret", ArgType::Text}},
       Execution::Inline,
       [&store, text](const json& args) {
         return translate_failures([&] {
           store.store(text(args, "account"), text(args, "secret"));
           return json(nullptr);
         });
       }},
      {"token_load",
       {{"account", ArgType::Text}},
       Execution::Inline,
       [&store, text](const json& args) {
         return translate_failures([&] {
           auto secret = store.load(text(args, "account"));
           // An account with no stored secret is answered with null.
           return secret ? json(*secret) : json(nullptr);
         });
       }},
      {"token_clear",
       {{"account", ArgType::Text}},
       Execution::Inline,
       [&store, text](const json& args) {
         return translate_failures([&] {
           store.clear(text(args, "account"));
           return json(nullptr);
         });
       }},
  };
}

}  // namespace gscope
