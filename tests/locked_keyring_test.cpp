// The host's secret commands when the keyring is locked and its unlock prompt fails (no
// prompter can show here): an error with its text, never "nothing stored", which the page
// would take for a signed-out user without model keys. Runs in a keyring of its own
// (ctest starts it through scripts/with-keyring), since it locks it.
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include "glib_ptr.hpp"
#include "support/browser_host.hpp"

namespace gscope::test {
namespace {

using namespace std::chrono_literals;
using json = nlohmann::json;

void lock_default_collection() {
  GErrorPtr error;
  GObjectPtr<SecretService> service(
      secret_service_get_sync(SECRET_SERVICE_LOAD_COLLECTIONS, nullptr, out_param(error)));
  ASSERT_TRUE(service) << error->message;
  GObjectPtr<SecretCollection> collection(secret_collection_for_alias_sync(
      service.get(), SECRET_COLLECTION_DEFAULT, SECRET_COLLECTION_NONE, nullptr, out_param(error)));
  ASSERT_TRUE(collection) << (error ? error->message : "no default collection");
  GList one{collection.get(), nullptr, nullptr};
  ASSERT_EQ(secret_service_lock_sync(service.get(), &one, nullptr, nullptr, out_param(error)), 1)
      << (error ? error->message : "");
}

TEST(LockedKeyring, LoadsAnswerAnErrorInsteadOfNothingStored) {
  browser_host host;
  bridge_client page(host);
  auto call = [&](int id, const std::string& command, const json& args) {
    page.call(id, command, args);
    auto reply = page.read_reply(60s);
    EXPECT_TRUE(reply) << command << ": no reply";
    return reply.value_or(json());
  };
  ASSERT_EQ(call(1, "token_store", {{"account", "session"}, {"secret", R"({"accessToken":"t"})"}})["ok"], true);
  ASSERT_EQ(call(2, "llm_config_set", {{"config", R"({"baseUrl":"b","model":"m"})"}})["ok"], true);
  lock_default_collection();

  struct Case {
    std::string command;
    json args;
  };
  const Case cases[] = {{"token_load", {{"account", "session"}}}, {"llm_config_get", json::object()}};
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.command);
    json reply = call(++id, c.command, c.args);
    EXPECT_EQ(reply["ok"], false) << reply.dump();
    EXPECT_EQ(reply["error"],
              "keyring load: Platform secure storage failure: the keyring is locked and was not unlocked");
  }
  // A name never stored is still "nothing stored", locked or not: the search finds no item.
  EXPECT_EQ(call(20, "token_load", {{"account", "never-stored"}}),
            json({{"id", 20}, {"ok", true}, {"value", nullptr}}));
}

}  // namespace
}  // namespace gscope::test
