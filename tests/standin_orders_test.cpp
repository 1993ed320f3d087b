// The stand-in's order history and refund applications over loopback: who may apply for what
// and when, what the reviewer's decision does to the wallet, and that one account never
// reaches another's orders.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::get_signed_in;
using gscope::test::http_reply;
using gscope::test::post_json;
using gscope::test::sign_in;
using gscope::test::standin_process;
using json = nlohmann::json;

std::string token_of(const standin_process& s, const std::string& account, const std::string& password) {
  return sign_in(s, account, password)["accessToken"].get<std::string>();
}

// Seeds one order through the test-only route. A non-200 reply records a failure without stopping
// the test, and the parsed reply is returned either way for the caller to read orderNo from.
json make_order(const standin_process& s, const json& order) {
  auto r = post_json(s, "/__test/orders", order);
  EXPECT_EQ(r.status, 200u) << r.body;
  return r.json();
}

// Reads data.balanceCents from /gold, so every amount in these tests is in cents: 2000 is the 20
// gold of the hold test's comment.
long long balance_cents(const standin_process& s, const std::string& token) {
  return get_signed_in(s, "/gold", token).json()["data"]["balanceCents"].get<long long>();
}

// One parameter row holds the order spec for the seeding route, the refund body the demo user
// sends, and the expected HTTP status and body code. Accepted rows pair 200 with code 0.
struct refund_case {
  const char* name;
  json order;  // made for the demo user unless it names another account
  json body;
  unsigned status;
  int code;
};

class StandinRefunds : public testing::TestWithParam<refund_case> {};

TEST_P(StandinRefunds, AreTakenOrRefusedByTheTerms) {
  const auto& c = GetParam();
  standin_process standin({"--test-routes"});
  std::string demo = token_of(standin, "demo", "demo123456");
  json order = c.order;
  // Rows that name no account get the demo account, so only AnotherAccountsOrder seeds an order
  // the demo token does not own.
  if (!order.contains("account")) order["account"] = "demo";
  auto made = make_order(standin, order);

  auto r = post_json(standin, "/orders/" + made["orderNo"].get<std::string>() + "/refund", c.body, demo);
  EXPECT_EQ(r.status, c.status) << r.body;
  EXPECT_EQ(r.json()["code"], c.code) << r.body;
  // Only accepted rows go on: the order must then read REFUNDING and not refundable, and repeating
  // the same application must give 107101.
  if (c.status == 200) {
    EXPECT_EQ(r.json()["data"]["status"], "REFUNDING");
    EXPECT_EQ(r.json()["data"]["refundable"], false);
    // Once per order.
    auto again = post_json(standin, "/orders/" + made["orderNo"].get<std::string>() + "/refund", c.body, demo);
    EXPECT_EQ(again.json()["code"], 107101) << again.body;
  }
}

// Shared by the content rows and the approval test. Its category fits a content purchase, unlike
// LOST_BET or RECHARGE_UNUSED, which are refused with 400.
const json mismatch = {{"category", "CONTENT_MISMATCH"}, {"reason", "正文推荐主队，选项却是客队"}};

// The ageHours rows bracket the window: 2 and 6 * 24 + 23 = 167 hours are accepted, while 8 * 24 =
// 192 hours gives 107102. A top-up of 100000000 cents gives 107104, the same code the hold test
// gets when the wallet cannot cover a top-up. The last argument names each instance after its row.
INSTANTIATE_TEST_SUITE_P(
    Cases, StandinRefunds,
    testing::Values(
        refund_case{"RecentPurchase", {{"type", "CONTENT"}, {"ageHours", 2}}, mismatch, 200, 0},
        refund_case{"SixDaysOld", {{"type", "CONTENT"}, {"ageHours", 6 * 24 + 23}}, mismatch, 200, 0},
        refund_case{"EightDaysOld", {{"type", "CONTENT"}, {"ageHours", 8 * 24}}, mismatch, 409, 107102},
        refund_case{
            "ForTheResult", {{"type", "CONTENT"}}, {{"category", "LOST_BET"}, {"reason", "推荐没有打出"}}, 400, 400},
        refund_case{"TopUpReasonOnAPurchase",
                    {{"type", "CONTENT"}},
                    {{"category", "RECHARGE_UNUSED"}, {"reason", "没有用过的金币"}},
                    400,
                    400},
        refund_case{"FourCharacters",
                    {{"type", "CONTENT"}},
                    {{"category", "MATCH_ABANDONED"}, {"reason", "  延期了吧  "}},
                    400,
                    400},
        refund_case{"UnspentTopUp",
                    {{"type", "RECHARGE"}, {"amountCents", 2000}},
                    {{"category", "RECHARGE_UNUSED"}, {"reason", "充值后一直没有使用"}},
                    200,
                    0},
        refund_case{"SpentTopUp",
                    {{"type", "RECHARGE"}, {"amountCents", 100000000}},
                    {{"category", "RECHARGE_UNUSED"}, {"reason", "充值后一直没有使用"}},
                    409,
                    107104},
        refund_case{"AnotherAccountsOrder", {{"type", "CONTENT"}, {"account", "expert"}}, mismatch, 404, 404}),
    [](const testing::TestParamInfo<refund_case>& info) { return info.param.name; });

TEST(StandinOrders, ListsNewestFirstPageByPageAndOnlyTheCallersOwn) {
  standin_process standin({"--test-routes"});
  std::string demo = token_of(standin, "demo", "demo123456");
  std::string expert = token_of(standin, "expert", "expert123456");
  // ageHours 0 makes this the newest of demo's content orders, so it must head page one.
  make_order(standin, {{"account", "demo"}, {"type", "CONTENT"}, {"title", "最新的一单"}, {"ageHours", 0}});

  auto first = get_signed_in(standin, "/orders?type=CONTENT&pageNum=1&pageSize=2", demo).json()["data"];
  auto second = get_signed_in(standin, "/orders?type=CONTENT&pageNum=2&pageSize=2", demo).json()["data"];
  // The demo account's seeded purchases and the one just made.
  EXPECT_EQ(first["total"], 6);
  ASSERT_EQ(first["records"].size(), 2u);
  EXPECT_EQ(first["records"][0]["title"], "最新的一单");
  // createdAt is compared as text, which follows time order only while all values share one
  // fixed-width format.
  EXPECT_GE(first["records"][0]["createdAt"].get<std::string>(), first["records"][1]["createdAt"].get<std::string>());
  // Page one's last row differs from page two's first row, so the pages do not repeat a row at
  // their boundary.
  EXPECT_NE(first["records"][1]["orderNo"], second["records"][0]["orderNo"]);

  auto experts = get_signed_in(standin, "/orders?type=CONTENT&pageSize=50", expert).json()["data"]["records"];
  for (const auto& o : experts) EXPECT_NE(o["title"], "最新的一单");

  // A type outside the accepted set gets 400, and call_api with no token gets 401.
  EXPECT_EQ(get_signed_in(standin, "/orders?type=OTHER", demo).status, 400u);
  EXPECT_EQ(gscope::test::call_api(standin, "GET", "/orders?type=CONTENT").status, 401u);
}

TEST(StandinOrders, AnApprovedRefundReturnsAPurchasesGoldAndTakesATopUpsBack) {
  standin_process standin({"--test-routes"});
  std::string demo = token_of(standin, "demo", "demo123456");
  long long before = balance_cents(standin, demo);
  auto purchase = make_order(standin, {{"account", "demo"}, {"type", "CONTENT"}, {"amountCents", 900}});
  auto top_up = make_order(standin, {{"account", "demo"}, {"type", "RECHARGE"}, {"amountCents", 2000}});
  // These two applications are not checked here, since the parameter rows cover them. Both are
  // made before any decision, so the top-up's hold already shows in the first balance read.
  post_json(standin, "/orders/" + purchase["orderNo"].get<std::string>() + "/refund", mismatch, demo);
  post_json(standin, "/orders/" + top_up["orderNo"].get<std::string>() + "/refund",
            {{"category", "RECHARGE_UNUSED"}, {"reason", "充值后一直没有使用"}}, demo);

  auto approved = post_json(standin, "/__test/orders/review",
                            {{"orderNo", purchase["orderNo"]}, {"status", "REFUNDED"}, {"reviewComment", "属实"}});
  EXPECT_EQ(approved.json()["status"], "REFUNDED");
  EXPECT_EQ(approved.json()["refund"]["reviewComment"], "属实");
  // The top-up's gold is held from its application on.
  EXPECT_EQ(balance_cents(standin, demo), before + 900 - 2000);
  // Approving the top-up moves nothing further: its 2000 already left at application, so the
  // balance stays before + 900 - 2000.
  post_json(standin, "/__test/orders/review", {{"orderNo", top_up["orderNo"]}, {"status", "REFUNDED"}});
  EXPECT_EQ(balance_cents(standin, demo), before + 900 - 2000);

  // A decided refund is not decided again.
  auto twice =
      post_json(standin, "/__test/orders/review", {{"orderNo", purchase["orderNo"]}, {"status", "REFUND_REJECTED"}});
  // The purchase is already REFUNDED, so deciding it again, even the other way, gets 409.
  EXPECT_EQ(twice.status, 409u) << twice.body;
}

// Two top-ups of 20 gold with 30 in the wallet: only one can be refunded, since the first
// application holds its gold; a rejection gives the gold back, and the other can then apply.
TEST(StandinOrders, ATopUpRefundHoldsItsGoldUntilItIsDecided) {
  standin_process standin({"--test-routes"});
  std::string demo = token_of(standin, "demo", "demo123456");
  // Sets demo's wallet to 3000 cents before the top-ups are seeded, so the trace below starts from
  // a known sum.
  ASSERT_EQ(post_json(standin, "/__test/analyses/reset", {{"account", "demo"}, {"balanceCents", 3000}}).status, 200u);
  auto first = make_order(standin, {{"account", "demo"}, {"type", "RECHARGE"}, {"amountCents", 2000}});
  auto second = make_order(standin, {{"account", "demo"}, {"type", "RECHARGE"}, {"amountCents", 2000}});
  const json unused{{"category", "RECHARGE_UNUSED"}, {"reason", "充值后一直没有使用"}};
  auto refund = [&](const json& order) {
    return post_json(standin, "/orders/" + order["orderNo"].get<std::string>() + "/refund", unused, demo);
  };

  auto applied = refund(first);
  ASSERT_EQ(applied.status, 200u) << applied.body;
  // 3000 minus the 2000 held by the first application leaves 1000.
  EXPECT_EQ(balance_cents(standin, demo), 1000);
  auto refused = refund(second);
  // The second top-up needs 2000 but only 1000 is free, so it is refused with 107104.
  EXPECT_EQ(refused.status, 409u) << refused.body;
  EXPECT_EQ(refused.json()["code"], 107104);

  post_json(standin, "/__test/orders/review", {{"orderNo", first["orderNo"]}, {"status", "REFUND_REJECTED"}});
  // The rejection releases the held 2000: 1000 + 2000 = 3000, which is enough for the second
  // application.
  EXPECT_EQ(balance_cents(standin, demo), 3000);
  ASSERT_EQ(refund(second).status, 200u);
  post_json(standin, "/__test/orders/review", {{"orderNo", second["orderNo"]}, {"status", "REFUNDED"}});
  // Approval keeps the second top-up's 2000 taken: 3000 - 2000 = 1000.
  EXPECT_EQ(balance_cents(standin, demo), 1000);
}

}  // namespace
