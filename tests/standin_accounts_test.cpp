// The stand-in's account side over loopback: registration with e-mail codes, e-mail binding,
// the cross-side activation code, the gold balance, the two applications and the forced 429.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "support/standin_client.hpp"
#include "support/standin_process.hpp"

namespace {

using gscope::test::get_signed_in;
using gscope::test::http_reply;
using gscope::test::post_json;
using gscope::test::sign_in;
using gscope::test::standin_process;
using json = nlohmann::json;

// Checks a refusal as the client reads one: the HTTP status, the numeric code in the JSON body and
// a non-empty message string. The raw body is printed with each failure.
void expect_refusal(const http_reply& r, unsigned status, int code) {
  EXPECT_EQ(r.status, status) << r.body;
  json e = r.json();
  EXPECT_EQ(e["code"], code) << r.body;
  EXPECT_TRUE(e["message"].is_string() && !e["message"].get<std::string>().empty()) << r.body;
}

// Success means HTTP 200 and body code 0; the data payload is left to the caller.
void expect_ok(const http_reply& r) {
  EXPECT_EQ(r.status, 200u) << r.body;
  EXPECT_EQ(r.json()["code"], 0) << r.body;
}

// The code the stand-in "mailed" to the address most recently.
std::string mailed_code(const standin_process& s, const std::string& email) {
  // Reads the code through a test-only route, so the server must run with --test-routes. On a
  // non-200 reply an empty code is returned, and the EXPECT above has already recorded the
  // failure.
  auto r = gscope::test::call_api(s, "GET", "/__test/email-codes?email=" + email);
  EXPECT_EQ(r.status, 200u) << r.body;
  return r.status == 200 ? r.json()["code"].get<std::string>() : "";
}

// The register form as the login view sends it.
json register_form(const std::string& username, const std::string& email, const std::string& code) {
  // A form that passes every check; tests change one field at a time. "secret-1" is the password
  // the later sign_in calls use.
  return {{"username", username},
          {"nickname", "林一"},
          {"email", email},
          {"password", "secret-1"},
          {"birthDate", "1990-02-03"},
          {"residenceRegion", "HK"},
          {"emailCode", code},
          {"termsAccepted", true},
          {"utmSource", "desktop-studio"},
          {"utmMedium", "desktop-app"},
          {"utmCampaign", "analyst-assistant-p1"}};
}

// Registers through the e-mail code, as the page does; returns the new user record.
json register_user(const standin_process& s, const std::string& username, const std::string& email,
                   json extra = json::object()) {
  // Requests a code, reads it back and registers. extra is merged over the form with json::update,
  // so an inviteCode key is added and a key already in the form would be replaced.
  expect_ok(post_json(s, "/auth/email-code", {{"email", email}}));
  json form = register_form(username, email, mailed_code(s, email));
  form.update(extra);
  auto r = post_json(s, "/auth/register", form);
  expect_ok(r);
  return r.json()["data"];
}

// Posts a review decision to the test-only route and returns the reply body; only the HTTP status
// is checked here.
json review(const standin_process& s, const json& decision) {
  auto r = post_json(s, "/__test/applications", decision);
  EXPECT_EQ(r.status, 200u) << r.body;
  return r.json();
}

TEST(StandinRegistration, RegistersWithTheMailedCodeAndSignsInByNameOrAddress) {
  standin_process standin({"--test-routes"});
  // The code is requested for a mixed-case address and read back under lower case, so addresses
  // match without regard to case; the account still keeps the case it was registered with, as
  // checked below.
  expect_ok(post_json(standin, "/auth/email-code", {{"email", "Lin@Example.org"}}));
  std::string code = mailed_code(standin, "lin@example.org");
  ASSERT_EQ(code.size(), 6u);

  // A code sure to differ from the real one: if the mailed code is 000000 the wrong one becomes
  // 111111.
  std::string wrong = code == "000000" ? "111111" : "000000";
  expect_refusal(post_json(standin, "/auth/register", register_form("lin_01", "Lin@Example.org", wrong)), 400, 101064);
  auto r = post_json(standin, "/auth/register", register_form("lin_01", "Lin@Example.org", code));
  expect_ok(r);
  json user = r.json()["data"];
  EXPECT_EQ(user["username"], "lin_01");
  EXPECT_EQ(user["nickname"], "林一");
  EXPECT_EQ(user["email"], "Lin@Example.org");
  EXPECT_EQ(user["clientRole"], "USER");
  EXPECT_EQ(user["certLevel"], "NONE");

  // Sign-in accepts the lowercased address as well as the user name.
  EXPECT_EQ(sign_in(standin, "lin@example.org", "secret-1")["clientRole"], "USER");
  json session = sign_in(standin, "lin_01", "secret-1");
  auto gold = get_signed_in(standin, "/gold", session["accessToken"]);
  expect_ok(gold);
  EXPECT_EQ(gold.json()["data"]["balanceCents"], 0);

  // A code is good only for its own address, and neither the name nor the address can be
  // taken again.
  expect_refusal(post_json(standin, "/auth/register", register_form("lin_02", "other@example.org", code)), 400, 101064);
  // The code belongs to a different address, yet the reply is the name conflict (409, 101061) and
  // not the code refusal, so a taken name is reported before the code is checked.
  expect_refusal(post_json(standin, "/auth/register", register_form("lin_01", "new@example.org", code)), 409, 101061);
  // The address differs only in case from the taken one and is still refused as taken.
  expect_refusal(post_json(standin, "/auth/register", register_form("lin_03", "LIN@example.org", code)), 409, 101068);
  // A taken address cannot even be sent a code.
  expect_refusal(post_json(standin, "/auth/email-code", {{"email", "lin@example.org"}}), 409, 101068);
}

TEST(StandinRegistration, RefusesFormsThePlatformWouldRefuse) {
  standin_process standin({"--test-routes"});
  struct refusal {
    const char* name;
    json change;
    unsigned status;
    int code;
  };
  // Each case changes one field of the valid form. E-mail and invitation problems carry their own
  // codes, while the other field errors share body code 400.
  const std::vector<refusal> cases = {
      {"no e-mail", {{"email", "  "}}, 400, 101062},
      {"malformed e-mail", {{"email", "lin@example"}}, 400, 101069},
      {"short user name", {{"username", "ab"}}, 400, 400},
      {"user name like an address", {{"username", "a@b.cn"}}, 400, 400},
      {"short password", {{"password", "12345"}}, 400, 400},
      {"no birth date", {{"birthDate", ""}}, 400, 400},
      {"impossible birth date", {{"birthDate", "1990-02-30"}}, 400, 400},
      {"unknown region", {{"residenceRegion", "CN"}}, 400, 400},
      {"terms not accepted", {{"termsAccepted", false}}, 400, 400},
      {"no code", {{"emailCode", ""}}, 400, 400},
      {"unknown invitation", {{"inviteCode", "NOSUCHCODE"}}, 400, 101070},
  };
  // A single mailed code serves every case; the final successful registration shows the refusals
  // did not use it up.
  expect_ok(post_json(standin, "/auth/email-code", {{"email", "lin@example.org"}}));
  json good = register_form("lin_01", "lin@example.org", mailed_code(standin, "lin@example.org"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy per case, so one change never leaks into the next.
    json form = good;
    form.update(c.change);
    expect_refusal(post_json(standin, "/auth/register", form), c.status, c.code);
  }
  // None of the refusals cost the code an attempt or created the account.
  expect_ok(post_json(standin, "/auth/register", good));
}

TEST(StandinRegistration, InvitationMakesACertifiedExpertOnce) {
  standin_process standin({"--test-routes"});
  // The test-only route issues a new invitation code.
  auto invite = post_json(standin, "/__test/invite-codes", json::object());
  ASSERT_EQ(invite.status, 200u);
  std::string code = invite.json()["code"];
  json user = register_user(standin, "zhou", "zhou@example.org", {{"inviteCode", code}});
  EXPECT_EQ(user["clientRole"], "CERTIFIED_EXPERT");
  EXPECT_EQ(user["certLevel"], "CERTIFIED");
  json session = sign_in(standin, "zhou", "secret-1");
  EXPECT_EQ(session["clientRole"], "CERTIFIED_EXPERT");
  // The invited account's expert application reads as already approved.
  EXPECT_EQ(get_signed_in(standin, "/users/me/expert-apply", session["accessToken"]).json()["data"]["status"],
            "APPROVED");

  expect_ok(post_json(standin, "/auth/email-code", {{"email", "wu@example.org"}}));
  json again = register_form("wu_1", "wu@example.org", mailed_code(standin, "wu@example.org"));
  again["inviteCode"] = code;
  // A second account using the same invitation gets 101070, the same code as an unknown
  // invitation.
  expect_refusal(post_json(standin, "/auth/register", again), 400, 101070);
}

TEST(StandinEmailCodes, ResendIntervalWrongAttemptsAndExpiry) {
  // With --code-ttl 1, a code used after 1200 ms is refused exactly like a wrong code (400,
  // 101064).
  standin_process standin({"--test-routes", "--code-ttl", "1"});
  expect_ok(post_json(standin, "/auth/email-code", {{"email", "a@example.org"}}));
  // An immediate second request for the same address in other case is refused with 101063, so the
  // resend interval is kept per address regardless of case.
  expect_refusal(post_json(standin, "/auth/email-code", {{"email", "A@example.org"}}), 400, 101063);
  std::string code = mailed_code(standin, "a@example.org");
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  expect_refusal(post_json(standin, "/auth/register", register_form("aaa", "a@example.org", code)), 400, 101064);

  // A second server with the default lifetime, so the attempt count is tested without expiry in
  // the way.
  standin_process patient({"--test-routes"});
  expect_ok(post_json(patient, "/auth/email-code", {{"email", "b@example.org"}}));
  code = mailed_code(patient, "b@example.org");
  std::string wrong = code == "000000" ? "111111" : "000000";
  // Four wrong tries each get the wrong-code refusal; the fifth already gets 101065.
  for (int i = 1; i <= 4; ++i)
    expect_refusal(post_json(patient, "/auth/register", register_form("bbb", "b@example.org", wrong)), 400, 101064);
  expect_refusal(post_json(patient, "/auth/register", register_form("bbb", "b@example.org", wrong)), 400, 101065);
  // Once the attempts are spent even the right code is refused until a new one is sent.
  expect_refusal(post_json(patient, "/auth/register", register_form("bbb", "b@example.org", code)), 400, 101065);
}

TEST(StandinEmailCodes, MailChannelFailuresHaveTheirCodes) {
  standin_process standin({"--test-routes"});
  // Mode down gives 503 with 101066, mode failing gives 502 with 101067.
  for (auto [mode, status, code] : {std::tuple{"down", 503u, 101066}, std::tuple{"failing", 502u, 101067}}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(post_json(standin, "/__test/mail-channel", {{"mode", mode}}).status, 200u);
    expect_refusal(post_json(standin, "/auth/email-code", {{"email", "c@example.org"}}), status, code);
  }
  // Neither failed delivery stored a code for the address.
  EXPECT_EQ(gscope::test::call_api(standin, "GET", "/__test/email-codes?email=c@example.org").status, 404u);
  // A failed delivery does not hold up the next attempt.
  ASSERT_EQ(post_json(standin, "/__test/mail-channel", {{"mode", "working"}}).status, 200u);
  expect_ok(post_json(standin, "/auth/email-code", {{"email", "c@example.org"}}));
}

TEST(StandinEmailBinding, BindsTheMailedAddressToTheSignedInAccount) {
  standin_process standin({"--test-routes"});
  // account_with_role picks a built-in account; this USER account starts with no e-mail.
  const auto& demo = standin.account_with_role("USER");
  std::string token = sign_in(standin, demo.account, demo.password)["accessToken"];
  EXPECT_TRUE(get_signed_in(standin, "/users/me", token).json()["data"]["email"].is_null());

  // This address is already in use and is refused as taken, as at registration; without a token
  // the same call gets 401.
  expect_refusal(post_json(standin, "/users/me/email/code", {{"email", "expert@example.com"}}, token), 409, 101068);
  expect_refusal(post_json(standin, "/users/me/email/code", {{"email", "not an address"}}, token), 400, 101069);
  expect_refusal(post_json(standin, "/users/me/email/code", {{"email", "me@example.org"}}), 401, 401);
  expect_ok(post_json(standin, "/users/me/email/code", {{"email", "me@example.org"}}, token));
  std::string code = mailed_code(standin, "me@example.org");
  std::string wrong = code == "000000" ? "111111" : "000000";
  expect_refusal(post_json(standin, "/users/me/email", {{"email", "me@example.org"}, {"code", wrong}}, token), 400,
                 101064);
  // A binding code belongs to the account that asked for it.
  std::string expert =
      sign_in(standin, "expert", standin.account_with_role("CERTIFIED_EXPERT").password)["accessToken"];
  // The right code, presented by another signed-in account, is refused like a wrong one.
  expect_refusal(post_json(standin, "/users/me/email", {{"email", "me@example.org"}, {"code", code}}, expert), 400,
                 101064);

  // Surrounding spaces are trimmed, so the bare address is stored and works for sign-in.
  expect_ok(post_json(standin, "/users/me/email", {{"email", " me@example.org "}, {"code", code}}, token));
  EXPECT_EQ(get_signed_in(standin, "/users/me", token).json()["data"]["email"], "me@example.org");
  EXPECT_EQ(sign_in(standin, "me@example.org", demo.password)["clientRole"], "USER");
}

TEST(StandinCrossSide, ActivationCodeSetsThePasswordOnceAndOnlyForExperts) {
  // No --test-routes here: the activation flow uses only the public routes.
  standin_process standin;
  const auto& demo = standin.account_with_role("USER");
  const auto& expert = standin.account_with_role("CERTIFIED_EXPERT");
  std::string user_token = sign_in(standin, demo.account, demo.password)["accessToken"];
  // A USER account is refused a code with 403 and 101072; with no token the refusal is 401.
  expect_refusal(post_json(standin, "/auth/analyst/activation-code", json::object(), user_token), 403, 101072);
  expect_refusal(post_json(standin, "/auth/analyst/activation-code", json::object()), 401, 401);

  std::string token = sign_in(standin, expert.account, expert.password)["accessToken"];
  auto taken = post_json(standin, "/auth/analyst/activation-code", json::object(), token);
  expect_ok(taken);
  std::string code = taken.json()["data"]["code"];
  // The code lasts 600 and has eight characters drawn from capitals and digits without I, O, 0 and
  // 1.
  EXPECT_EQ(taken.json()["data"]["expiresIn"], 600);
  ASSERT_EQ(code.size(), 8u);
  EXPECT_EQ(code.find_first_not_of("ABCDEFGHJKLMNPQRSTUVWXYZ23456789"), std::string::npos) << code;

  // activate posts without a token; the user name and code alone pick the account.
  auto activate = [&](const std::string& username, const std::string& c, const std::string& password) {
    return post_json(standin, "/auth/analyst/activate",
                     {{"username", username}, {"code", c}, {"newPassword", password}});
  };
  // The expert's code is refused for another account. The short password is refused with plain 400
  // without spending the code, since the next call with it succeeds.
  expect_refusal(activate(demo.account, code, "new-side-pass"), 400, 101071);
  expect_refusal(activate(expert.account, code, "12345"), 400, 400);
  expect_ok(activate(expert.account, code, "new-side-pass"));
  EXPECT_EQ(sign_in(standin, expert.account, "new-side-pass")["clientRole"], "CERTIFIED_EXPERT");
  // Once used, the code is refused.
  expect_refusal(activate(expert.account, code, "third-pass"), 400, 101071);

  // A new code replaces the one before it.
  std::string first = post_json(standin, "/auth/analyst/activation-code", json::object(), token).json()["data"]["code"];
  std::string second =
      post_json(standin, "/auth/analyst/activation-code", json::object(), token).json()["data"]["code"];
  // Taking a second code invalidates the first even though the first was never used.
  expect_refusal(activate(expert.account, first, "third-pass"), 400, 101071);
  expect_ok(activate(expert.account, second, "third-pass"));
}

TEST(StandinCrossSide, ActivationCodeExpires) {
  // --code-ttl 1 also limits activation codes; after 1200 ms the code gets the same 101071 as a
  // wrong or used one.
  standin_process standin({"--code-ttl", "1"});
  const auto& expert = standin.account_with_role("CERTIFIED_EXPERT");
  std::string token = sign_in(standin, expert.account, expert.password)["accessToken"];
  std::string code = post_json(standin, "/auth/analyst/activation-code", json::object(), token).json()["data"]["code"];
  std::this_thread::sleep_for(std::chrono::milliseconds(1200));
  expect_refusal(post_json(standin, "/auth/analyst/activate",
                           {{"username", expert.account}, {"code", code}, {"newPassword", "new-side-pass"}}),
                 400, 101071);
}

TEST(StandinApplications, ExpertApplicationMovesThroughReviewAndOpensTheHostApplication) {
  standin_process standin({"--test-routes"});
  const auto& demo = standin.account_with_role("USER");
  std::string token = sign_in(standin, demo.account, demo.password)["accessToken"];
  // record reads the data member of a signed-in GET; file submits an application with a reason and
  // a null material link.
  auto record = [&](const std::string& path) { return get_signed_in(standin, path, token).json()["data"]; };
  auto file = [&](const std::string& path, const std::string& reason) {
    return post_json(standin, path, {{"reason", reason}, {"materialUrl", nullptr}}, token);
  };

  EXPECT_TRUE(record("/users/me/expert-apply").is_null());
  // A four-character reason with trailing spaces is refused with 400. The host application needs a
  // certified expert, so this USER gets 403 with 101072.
  expect_refusal(file("/users/me/expert-apply", "四个字啊  "), 400, 400);
  expect_refusal(file("/users/me/host-apply", "常驻晚间推流，解说英超"), 403, 101072);
  expect_ok(file("/users/me/expert-apply", "专注英超与德甲的让球分析"));
  EXPECT_EQ(record("/users/me/expert-apply")["status"], "PENDING");
  EXPECT_EQ(record("/users/me/expert-apply")["reason"], "专注英超与德甲的让球分析");
  // While an application is pending a second filing is refused with 409 and 101081.
  expect_refusal(file("/users/me/expert-apply", "再交一次会被拒绝"), 409, 101081);

  // Reviews go through the test-only route by account, kind (expert or host) and status; a
  // rejection carries a reviewComment the user can read.
  review(standin, {{"account", demo.account},
                   {"kind", "expert"},
                   {"status", "REJECTED"},
                   {"reviewComment", "请补充近三个月的分析样例"}});
  json rejected = record("/users/me/expert-apply");
  EXPECT_EQ(rejected["status"], "REJECTED");
  EXPECT_EQ(rejected["reviewComment"], "请补充近三个月的分析样例");
  // Filing again after a rejection is allowed, moves the record to RESUBMITTED and clears the old
  // comment.
  expect_ok(file("/users/me/expert-apply", "补充：附近三个月的分析样例"));
  json resubmitted = record("/users/me/expert-apply");
  EXPECT_EQ(resubmitted["status"], "RESUBMITTED");
  EXPECT_TRUE(resubmitted["reviewComment"].is_null());

  // Approval makes the user a certified expert, who may then apply to stream.
  review(standin, {{"account", demo.account}, {"kind", "expert"}, {"status", "APPROVED"}});
  json me = record("/users/me");
  EXPECT_EQ(me["clientRole"], "CERTIFIED_EXPERT");
  EXPECT_EQ(me["certLevel"], "CERTIFIED");
  expect_ok(file("/users/me/host-apply", "常驻晚间推流，解说英超"));
  EXPECT_EQ(record("/users/me/host-apply")["status"], "PENDING");

  // Status NONE removes the host application record; an unknown status such as ERROR is refused
  // with 400.
  review(standin, {{"account", demo.account}, {"kind", "host"}, {"status", "NONE"}});
  EXPECT_TRUE(record("/users/me/host-apply").is_null());
  EXPECT_EQ(
      post_json(standin, "/__test/applications", {{"account", demo.account}, {"kind", "host"}, {"status", "ERROR"}})
          .status,
      400u);
}

TEST(StandinGold, EachDemoAccountHasItsOwnBalance) {
  standin_process standin;
  // The balance comes both in coins, as a JSON number that may be fractional, and in whole cents:
  // 1288 coins is 128800 cents, 520.5 is 52050.
  for (auto [role, coins, cents] :
       {std::tuple{"USER", json(1288), 128800}, std::tuple{"CERTIFIED_EXPERT", json(520.5), 52050}}) {
    SCOPED_TRACE(role);
    const auto& a = standin.account_with_role(role);
    auto r = get_signed_in(standin, "/gold", sign_in(standin, a.account, a.password)["accessToken"]);
    expect_ok(r);
    EXPECT_EQ(r.json()["data"]["balance"], coins);
    EXPECT_EQ(r.json()["data"]["balanceCents"], cents);
  }
  // The balance route without a token is refused with 401.
  expect_refusal(gscope::test::call_api(standin, "GET", "/gold"), 401, 401);
}

TEST(StandinThrottle, ForcedRefusalsAnswer429ForTheNextRequestsOfAPath) {
  standin_process standin({"--test-routes"});
  const auto& demo = standin.account_with_role("USER");
  std::string token = sign_in(standin, demo.account, demo.password)["accessToken"];
  // The next two requests to /gold get 429 with a wait of 7, sent both as the Retry-After header
  // and as data.retryAfter; the ?fresh=1 query does not keep the path from matching.
  ASSERT_EQ(post_json(standin, "/__test/throttle", {{"path", "/gold"}, {"count", 2}, {"retryAfter", 7}}).status, 200u);
  for (int i = 0; i < 2; ++i) {
    auto r = get_signed_in(standin, "/gold?fresh=1", token);
    expect_refusal(r, 429, 429);
    EXPECT_EQ(r.field("Retry-After"), "7");
    EXPECT_EQ(r.json()["data"]["retryAfter"], 7);
  }
  // Other paths are untouched, and after its two refusals /gold answers normally again.
  expect_ok(get_signed_in(standin, "/users/me", token));
  expect_ok(get_signed_in(standin, "/gold", token));

  // Without a wait the refusal names none, and the client falls back to its own.
  ASSERT_EQ(post_json(standin, "/__test/throttle", {{"path", "/api/predictx/users/me"}, {"count", 1}}).status, 200u);
  auto r = get_signed_in(standin, "/users/me", token);
  expect_refusal(r, 429, 429);
  // With no retryAfter set, there is no Retry-After header, no retryAfter key and the data is
  // null.
  EXPECT_EQ(r.field("Retry-After"), "");
  EXPECT_FALSE(r.json().contains("retryAfter"));
  EXPECT_TRUE(r.json()["data"].is_null());
}

TEST(StandinTokens, RefreshKeepsTheConfiguredLifetime) {
  // --token-ttl 30 sets expiresIn, and the pair returned by a refresh reports the same 30.
  standin_process standin({"--token-ttl", "30"});
  const auto& demo = standin.account_with_role("USER");
  json first = sign_in(standin, demo.account, demo.password);
  EXPECT_EQ(first["expiresIn"], 30);
  auto r = post_json(standin, "/auth/refresh", {{"refreshToken", first["refreshToken"]}});
  expect_ok(r);
  json second = r.json()["data"];
  EXPECT_EQ(second["expiresIn"], 30);
  // A call that was already under way with the old access token still succeeds.
  expect_ok(get_signed_in(standin, "/users/me", first["accessToken"]));
  expect_ok(get_signed_in(standin, "/users/me", second["accessToken"]));
}

}  // namespace
