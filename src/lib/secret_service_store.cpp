// The credential store on the Secret Service through libsecret.
#include <libsecret/secret.h>

#include "build_settings.hpp"
#include "credential_store.hpp"
#include "glib_ptr.hpp"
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
      0,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr,
      nullptr};
  return &schema;
}

using SecretValuePtr = GlibPtr<SecretValue, secret_value_unref>;

std::string message_of(const GErrorPtr& error) { return error ? error->message : "unknown failure"; }

class SecretServiceStore final : public CredentialStore {
 public:
  void store(std::string_view account, std::string_view secret) override {
    std::string name = open_entry(account);
    std::string label = std::string(build::product_name) + ": " + name;
    // With its length, so that a text holding U+0000 is stored whole rather than cut at it.
    SecretValuePtr value(secret_value_new(secret.data(), static_cast<gssize>(secret.size()), "text/plain"));
    GErrorPtr error;
    gboolean stored = secret_password_store_binary_sync(item_schema(), SECRET_COLLECTION_DEFAULT, label.c_str(),
                                                        value.get(), nullptr, out_param(error), "service",
                                                        service_.c_str(), "account", name.c_str(), nullptr);
    if (!stored) throw CredentialError("keyring store: Platform secure storage failure: " + message_of(error));
  }

  std::optional<std::string> load(std::string_view account) override {
    GObjectPtr<SecretService> service = open_service();
    std::string name = entry_name(account);
    // Searched rather than looked up: a lookup answers a locked item whose unlock prompt
    // failed as "no item", and the page would then start signed out, its model keys gone.
    GlibPtr<GHashTable, g_hash_table_unref> attributes(
        secret_attributes_build(item_schema(), "service", service_.c_str(), "account", name.c_str(), nullptr));
    GErrorPtr error;
    GList* found = secret_service_search_sync(
        service.get(), item_schema(), attributes.get(),
        static_cast<SecretSearchFlags>(SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS), nullptr, out_param(error));
    GlibPtr<GList, free_items> items(found);
    if (error) throw CredentialError("keyring load: Platform secure storage failure: " + message_of(error));
    if (!found) return std::nullopt;
    auto* item = static_cast<SecretItem*>(found->data);
    SecretValuePtr value(secret_item_get_locked(item) ? nullptr : secret_item_get_secret(item));
    if (!value) {
      throw CredentialError(
          "keyring load: Platform secure storage failure: the keyring is locked and was not unlocked");
    }
    gsize length = 0;
    const gchar* bytes = secret_value_get(value.get(), &length);
    std::string text(bytes, length);
    if (!is_valid_utf8(text)) throw CredentialError("keyring load: Data is not UTF-8 encoded");
    return text;
  }

  void clear(std::string_view account) override {
    std::string name = open_entry(account);
    GErrorPtr error;
    secret_password_clear_sync(item_schema(), nullptr, out_param(error), "service", service_.c_str(), "account",
                               name.c_str(), nullptr);
    if (error) throw CredentialError("keyring clear: Platform secure storage failure: " + message_of(error));
  }

 private:
  // Reaches the Secret Service first, so that an absent or unreachable store is told apart
  // from a failing operation.
  std::string open_entry(std::string_view account) const {
    open_service();
    return entry_name(account);
  }

  static GObjectPtr<SecretService> open_service() {
    GErrorPtr error;
    GObjectPtr<SecretService> service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, out_param(error)));
    if (!service) throw CredentialError("keyring entry: Couldn't access platform secure storage: " + message_of(error));
    return service;
  }

  static std::string entry_name(std::string_view account) {
    // The Secret Service keeps attributes as C strings: a name with U+0000 in it would
    // silently become another, shorter account.
    if (account.find('\0') != std::string_view::npos) {
      throw CredentialError("keyring entry: the account name contains U+0000");
    }
    return std::string(account);
  }

  static void free_items(GList* items) { g_list_free_full(items, g_object_unref); }

  std::string service_{build::bundle_identifier};
};

}  // namespace

std::unique_ptr<CredentialStore> make_platform_credential_store() { return std::make_unique<SecretServiceStore>(); }

}  // namespace gscope
