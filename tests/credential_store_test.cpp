// The credential store against the real Secret Service (gnome-keyring in a private D-Bus
// session, started by scripts/with-keyring).
#include <gtest/gtest.h>

#include <libsecret/secret.h>

#include <cstdio>
#include <cstdlib>

#include "credential_store.hpp"
#include "glib_ptr.hpp"

namespace gscope {
namespace {

// Each test gets a fresh platform store. TearDown clears both account names a test may use, so
// even a failed test leaves no items behind.
class CredentialStoreTest : public ::testing::Test {
 protected:
  // Each test uses its own account so that runs never see each other's items.
  std::string account(const char* name) const {
    // For example, account("a") in StoringAgainReplacesTheText is
    // "test-StoringAgainReplacesTheText-a".
    return std::string("test-") + ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-" + name;
  }
  void TearDown() override {
    for (const char* name : {"a", "raw"}) store_->clear(account(name));
  }

  std::unique_ptr<CredentialStore> store_ = make_platform_credential_store();
};

// Clearing an item that was never stored must not throw.
TEST_F(CredentialStoreTest, ANeverStoredAccountLoadsNothingAndClears) {
  EXPECT_EQ(store_->load(account("a")), std::nullopt);
  EXPECT_NO_THROW(store_->clear(account("a")));
}

TEST_F(CredentialStoreTest, StoringAgainReplacesTheText) {
  store_->store(account("a"), "first");
  store_->store(account("a"), "second");
  EXPECT_EQ(store_->load(account("a")), "second");
}

TEST_F(CredentialStoreTest, ClearedItemsAreGone) {
  store_->store(account("a"), "text");
  store_->clear(account("a"));
  EXPECT_EQ(store_->load(account("a")), std::nullopt);
}

TEST_F(CredentialStoreTest, LongChineseJsonRoundTrips) {
  // The token is repeated until the text passes 6000 bytes, mixing multi-byte UTF-8 with ASCII,
  // and is then closed into valid JSON.
  std::string text = R"({"account":"分析师","accessToken":")";
  while (text.size() < 6000) text += "令牌abc123";
  text += R"(","clientRole":"CERTIFIED_EXPERT"})";
  store_->store(account("a"), text);
  EXPECT_EQ(store_->load(account("a")), text);
}

TEST_F(CredentialStoreTest, TextsWithUnusualCharactersRoundTripWhole) {
  using namespace std::string_literals;
  // Embedded, leading and trailing NULs, a lone NUL, non-ASCII bytes and the empty text must all
  // come back at full length. Each one overwrites the last under the same account.
  const std::string texts[] = {
      "before\0after"s, "\0"s, "\0\0lead"s, "trail\0"s, "\xf0\x9f\x8f\x86 杯"s, ""s,
  };
  for (const std::string& text : texts) {
    store_->store(account("a"), text);
    EXPECT_EQ(store_->load(account("a")), text) << "stored " << text.size() << " bytes";
  }
}

TEST_F(CredentialStoreTest, AnAccountNameWithANulIsRefusedNotShortened) {
  using namespace std::string_literals;
  store_->store(account("a"), "kept");
  // Cut at its NUL, this name would equal account("a"). Each call must throw instead, and the item
  // stored under account("a") stays untouched.
  std::string longer = account("a") + "\0other"s;
  EXPECT_THROW(store_->store(longer, "would overwrite"), CredentialError);
  EXPECT_THROW(store_->load(longer), CredentialError);
  EXPECT_THROW(store_->clear(longer), CredentialError);
  EXPECT_EQ(store_->load(account("a")), "kept");
}

TEST_F(CredentialStoreTest, AnItemThatIsNotUtf8FailsToLoad) {
  // Written by "another tool": straight through libsecret, under the same service and account.
  static const SecretSchema schema = {
      "other.tool",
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
  // Bytes 0xff and 0xfe never occur in UTF-8. Subtracting one from sizeof leaves out the array's
  // terminating NUL.
  const char bytes[] = "\xff\xfe bad";
  GlibPtr<SecretValue, secret_value_unref> value(secret_value_new(bytes, sizeof bytes - 1, "application/octet-stream"));
  GErrorPtr error;
  std::string name = account("raw");
  // The item goes straight through libsecret under the store's service name and the test's raw
  // account, which TearDown clears afterwards.
  ASSERT_TRUE(secret_password_store_binary_sync(&schema, SECRET_COLLECTION_DEFAULT, "raw", value.get(), nullptr,
                                                out_param(error), "service", "com.goalscope.analyst-assistant.cn",
                                                "account", name.c_str(), nullptr))
      << (error ? error->message : "");

  try {
    store_->load(name);
    FAIL() << "load succeeded";
  } catch (const CredentialError& e) {
    // The load must fail with this exact message rather than return the bytes.
    EXPECT_STREQ(e.what(), "keyring load: Data is not UTF-8 encoded");
  }
}

TEST(CredentialStoreUnreachable, FailsWithTheEntryText) {
  // libsecret keeps its connection for the life of the process, so this runs in a fresh one,
  // on a bus address where nothing answers.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The threadsafe style runs the block in a freshly started copy of the test program. There, exit
  // code 1 means load did not throw, 2 means a different message, and 0 with the text on stderr
  // passes.
  EXPECT_EXIT(
      {
        setenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/gscope-bus", 1);
        try {
          make_platform_credential_store()->load("session");
          std::_Exit(1);
        } catch (const CredentialError& e) {
          std::fprintf(stderr, "%s\n", e.what());
          std::_Exit(std::string(e.what()).starts_with("keyring entry: ") ? 0 : 2);
        }
      },
      ::testing::ExitedWithCode(0), "keyring entry: ");
}

}  // namespace
}  // namespace gscope
