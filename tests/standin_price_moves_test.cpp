// A price move made through the test controls must show in the bookmaker's quote from that
// moment on, also when the match's script holds moves still to come (the line cuts of the
// radar situations). The quotes read the moves in time order, so a move filed out of order
// was silently never applied.

#include <gtest/gtest.h>

#include <algorithm>

#include "matchday/bookmaker_catalogue.hpp"
#include "matchday/match_edits.hpp"
#include "matchday/odds_model.hpp"

namespace {

using namespace gscope::standin;

constexpr sim_seconds kickoff = 100 * hour_seconds;

int pricing_bookmaker(const match_plan& m, sim_seconds now) {
  auto books = bookmaker_catalogue();
  for (int i = 0; i < static_cast<int>(books.size()); ++i)
    if (offers(books[i], market::asian_handicap) && prices_at(m, books[i], now)) return i;
  return -1;
}

std::optional<double> handicap_line(const match_plan& m, int bookmaker, sim_seconds tick) {
  for (const auto& q : quote_at(m, bookmaker, tick).markets)
    if (q.which == market::asian_handicap) return q.line;
  return std::nullopt;
}

TEST(StandinPriceMoves, AMoveShowsInTheQuoteBeforeTheScriptsLaterMoves) {
  struct scripted {
    const char* name;
    sim_seconds later_move;  // 0: none
  };
  for (auto [name, later] :
       {scripted{"no later move", 0}, scripted{"a later line cut", kickoff - 20 * minute_seconds}}) {
    SCOPED_TRACE(name);
    match_plan m;
    m.id = "1";
    m.kickoff = kickoff;
    sim_seconds now = kickoff - 2 * hour_seconds;
    int b = pricing_bookmaker(m, now);
    ASSERT_GE(b, 0);
    const bookmaker& book = bookmaker_catalogue()[b];
    if (later != 0) m.price_moves.push_back({later, book.name, market::goal_line, 0, -0.5});

    auto before = handicap_line(m, b, now);
    ASSERT_TRUE(before.has_value());
    ASSERT_FALSE(move_price(m, now, book, market::asian_handicap, 0, 0.25).has_value());
    auto after = handicap_line(m, b, now);
    ASSERT_TRUE(after.has_value());
    EXPECT_DOUBLE_EQ(*after, *before + 0.25);
    EXPECT_TRUE(std::is_sorted(m.price_moves.begin(), m.price_moves.end(),
                               [](const price_move& x, const price_move& y) { return x.at < y.at; }));
  }
}

}  // namespace
