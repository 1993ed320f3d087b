// Small secret texts (the session, the model configuration) kept per account name in the
// desktop's secret store, never in the page's storage. Nothing is cached: every load reads
// the store.
#pragma once

#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "command.hpp"

namespace gscope {

// Its text is the complete error text the page sees ("keyring load: …").
struct CredentialError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

class CredentialStore {
 public:
  virtual ~CredentialStore() = default;

  // Creates the item or replaces its text.
  virtual void store(std::string_view account, std::string_view secret) = 0;
  // The stored text, or nothing when there is no item.
  virtual std::optional<std::string> load(std::string_view account) = 0;
  // Deletes the item; succeeds when there was none.
  virtual void clear(std::string_view account) = 0;
};

// The store of this platform: the Secret Service (GNOME Keyring, KWallet) through libsecret,
// one item per (service = the bundle identifier, account).
std::unique_ptr<CredentialStore> make_platform_credential_store();

// token_store, token_load and token_clear over `store`.
std::vector<CommandSpec> credential_commands(CredentialStore& store);

}  // namespace gscope
