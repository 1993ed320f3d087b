// The credential store on the Secret Service through libsecret.
#include <libsecret/secret.h>

#include "build_settings.hpp"
#include "credential_store.hpp"
#include "utf8.hpp"

namespace gscope {
namespace {

const SecretSchema* item_schema() {
  // SECRET_SCHEMA_DONT_MATCH_NAME: items are found by service and account alone, so an item
  // written by another tool under the same pair is the same item.
  static const SecretSchema schema = {
      "com.goalscope.analyst-assistant.cn.credential",
      SECRET_SCHEMA_DONT_MATCH_NAME,
      {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING}, {"account", SECRET_SCHEMA_ATTRIBUTE_STRING}, {nullptr, {}}},
      0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
  return &schema;
}

struct ErrorSlot {
  GError* error = nullptr;
  ~ErrorSlot() { g_clear_error(&error); }
  std::string message() const { return error ? error->message : "unknown failure"; }
};

class SecretServiceStore final : public CredentialStore {
 public:
  void store(std::string_view account, std::string_view secret) override {
    std::string name = open_entry(account);
    std::string text(secret);
    std::string label = std::string(build::product_name) + ": " + name;
    ErrorSlot slot;
    gboolean stored = secret_password_store_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(), text.c_str(),
                                                 nullptr, &slot.error, "service", service_.c_str(), "account",
                                                 name.c_str(), nullptr);
    if (!stored) throw CredentialError("keyring store: Platform secure storage failure: " + slot.message());
  }

  std::optional<std::string> load(std::string_view account) override {
    std::string name = open_entry(account);
    ErrorSlot slot;
    SecretValue* value = secret_password_lookup_binary_sync(item_schema(), nullptr, &slot.error, "service",
                                                            service_.c_str(), "account", name.c_str(), nullptr);
    if (slot.error) throw CredentialError("keyring load: Platform secure storage failure: " + slot.message());
    if (!value) return std::nullopt;
    gsize length = 0;
    const gchar* bytes = secret_value_get(value, &length);
    std::string text(bytes, length);
    secret_value_unref(value);
    if (!is_valid_utf8(text)) throw CredentialError("keyring load: Data is not UTF-8 encoded");
    return text;
  }

  void clear(std::string_view account) override {
    std::string name = open_entry(account);
    ErrorSlot slot;
    secret_password_clear_sync(item_schema(), nullptr, &slot.error, "service", service_.c_str(), "account",
                               name.c_str(), nullptr);
    if (slot.error) throw CredentialError("keyring clear: Platform secure storage failure: " + slot.message());
  }

 private:
  // Reaches the Secret Service first, so that an absent or unreachable store is told apart
  // from a failing operation.
  std::string open_entry(std::string_view account) const {
    ErrorSlot slot;
    SecretService* service = secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &slot.error);
    if (!service) throw CredentialError("keyring entry: Couldn't access platform secure storage: " + slot.message());
    g_object_unref(service);
    return std::string(account);
  }

  std::string service_{build::bundle_identifier};
};

}  // namespace

std::unique_ptr<CredentialStore> make_platform_credential_store() { return std::make_unique<SecretServiceStore>(); }

}  // namespace gscope
