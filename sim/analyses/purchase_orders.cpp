/*
 * Builds one order_row for a paid analysis or a credited top-up and hands both to order_store
 * through a shared helper that stamps them PAID at the current epoch time. Titles are made from
 * display names, preferring the i18n form, and from readable words for the analysis type or the
 * coin amount.
 */
#include "analyses/purchase_orders.hpp"

#include <cstdio>

#include "orders/order_store.hpp"
#include "store/epoch_clock.hpp"

namespace gscope::standin {

namespace {

// A type not listed is passed through unchanged.
std::string type_words(const std::string& type) {
  if (type == "HANDICAP") return "让球";
  if (type == "TOTAL_GOALS") return "大小球";
  if (type == "WIN_DRAW_WIN") return "胜平负";
  if (type == "CORNERS") return "角球";
  if (type == "BTTS") return "双方进球";
  return type;
}

// The i18n name wins unless it is empty.
std::string shown(const std::string& plain, const std::string& i18n) {
  return i18n.empty() ? plain : i18n;
}

// Every row is recorded as PAID at the moment of the call; callers fill in the rest.
void add(database& db, order_row row) {
  row.status = "PAID";
  row.created_ms = epoch_ms_now();
  order_store(db).add(row);
}

}  // namespace

void record_analysis_order(database& db, const match_world& world, std::int64_t account,
                           const std::string& order_no, const expert_analysis& a,
                           const std::string& channel) {
  const match_plan& m = *a.match;
  const league& l = world.league_of(m);
  std::string league_name(l.spec->name_i18n.empty() ? l.spec->name : l.spec->name_i18n);
  order_row row;
  row.order_no = order_no;
  row.account_id = account;
  row.kind = order_content;
  // Gives, for example, "<league> <home> vs <away> · <nickname> 让球分析" for a HANDICAP analysis.
  row.title = league_name + " " + shown(world.home_of(m).name.plain, world.home_of(m).name.i18n) +
              " vs " + shown(world.away_of(m).name.plain, world.away_of(m).name.i18n) + " · " +
              std::string(author_of(a).nickname) + " " + type_words(a.type) + "分析";
  row.amount_cents = a.price_cents;
  row.channel = channel;
  add(db, std::move(row));
}

void record_top_up_order(database& db, std::int64_t account, const std::string& order_no,
                         std::int64_t amount_cents) {
  char coins[48];
  // Whole amounts print without decimals: 500 cents gives "5", 250 cents gives "2.50".
  if (amount_cents % 100 == 0)
    std::snprintf(coins, sizeof coins, "%lld", static_cast<long long>(amount_cents / 100));
  else
    std::snprintf(coins, sizeof coins, "%.2f", static_cast<double>(amount_cents) / 100.0);
  order_row row;
  row.order_no = order_no;
  row.account_id = account;
  row.kind = order_recharge;
  row.title = std::string("充值 ") + coins + " 金币";
  row.amount_cents = amount_cents;
  // STRIPE is the only channel start_top_up accepts, so it is fixed here.
  row.channel = "STRIPE";
  add(db, std::move(row));
}

}  // namespace gscope::standin
