/*
 * Scripts a whole match before it is played. script_writer first schedules each side's
 * substitutions, then steps through every minute of both halves, drawing goals, shots, corners,
 * cards, fouls, offsides, attacks and possession from the random source. Events are appended in
 * the order they are drawn and then stable-sorted by their second offset, so events in the same
 * second keep that order. After each minute a copy of the running totals is appended to
 * plan.minutes. write_match_script clears both lists, writes nothing when kick-off is unconfirmed,
 * and numbers the sorted events from the caller's counter.
 */
#include "matchday/match_script.hpp"

#include <algorithm>
#include <cmath>

#include "matchday/match_timeline.hpp"

namespace gscope::standin {

namespace {

// A minute as the clock shows it: minute is capped at 45 in the first half and 90 in the second,
// extra counts the added minutes beyond that, and nominal keeps running uncapped.
struct shown_minute {
  int minute;
  int extra;
  int nominal;  // 1 … 90 and beyond in added time, for rates that rise through the match
};

// Example with first_half_minutes 47: index 46 gives n 47 and {45, 2, 47}; index 47 is the first
// second-half minute, giving {46, 0, 46}. First-half added time therefore does not push the second
// half's nominal minutes on.
shown_minute shown(const match_plan& m, int index) {
  if (index < m.first_half_minutes) {
    int n = index + 1;
    return {std::min(n, 45), std::max(0, n - 45), n};
  }
  int n = index - m.first_half_minutes + 1;
  return {45 + std::min(n, 45), std::max(0, n - 45), 45 + n};
}

class script_writer {
 public:
  script_writer(match_plan& plan, const team& home, const team& away, random_source& random)
      : plan_(plan), random_(random) {
    attack_ = {home.attack, away.attack};
    // Example with home attack 1.2 and away 0.8: 16 × 0.4 / 2.0 = 3.2, so the share is 50 + 3.2 +
    // 3 = 56.2, where the last 3 points go to the home side. The result is then held within 30–70.
    double share = 50 + 16 * (home.attack - away.attack) / (home.attack + away.attack) + 3;
    possession_base_ = std::clamp(share, 30.0, 70.0);
  }

  void write() {
    plan_substitutions();
    int total = plan_.first_half_minutes + plan_.second_half_minutes;
    for (int i = 0; i < total; ++i) play_minute(i);
    std::stable_sort(plan_.events.begin(), plan_.events.end(),
                     [](const match_event& a, const match_event& b) { return a.at < b.at; });
  }

 private:
  // The second offset (0–59 from the callers) keeps the event inside its minute of play, because
  // minute_start already places the minute on the kick-off clock, including the half-time break.
  void add_event(event_kind kind, side s, int index, int second) {
    auto when = shown(plan_, index);
    plan_.events.push_back(
        {0, kind, s, minute_start(plan_, index) + second, when.minute, when.extra});
  }

  // Three to five changes a side in the second half, some at the restart.
  void plan_substitutions() {
    for (side s : {side::home, side::away}) {
      int count = random_.between(3, 5);
      for (int k = 0; k < count; ++k) {
        // One change in five falls in the restart minute (into_half 0). The rest fall between
        // minutes 9 and 43 of the second half's count. These events are added before any minute is
        // played, and write() sorts them into place later.
        int into_half = random_.chance(0.2) ? 0 : random_.between(9, 43);
        add_event(event_kind::substitution, s, plan_.first_half_minutes + into_half,
                  random_.between(0, 59));
      }
    }
  }

  double goal_rate(side s, int nominal) const {
    int me = index_of(s);
    // Spread over the whole playing time, added time included.
    double rate = (me == 0 ? plan_.lambda_home : plan_.lambda_away) / 97.0;
    // The factor runs from about 0.756 at nominal minute 1 to 1.25 from minute 90 on, so late
    // goals are more likely while the average over a match stays near 1.
    rate *= 0.75 + 0.5 * std::min(nominal, 90) / 90.0;  // more goals late on
    // Each red card of this side multiplies the rate by 0.7, and each red card of the opponent
    // multiplies it by 1.25. Cards already shown in this match count from the next draw onward.
    rate *= std::pow(0.7, reds_[me]) * std::pow(1.25, reds_[1 - me]);
    return rate;
  }

  void play_minute(int index) {
    auto when = shown(plan_, index);
    // Home share is drawn around the base with a spread of 8 points and held within 20–80.
    // possession_home below is the rounded mean of every minute so far, not this minute's draw.
    double home_share = std::clamp(possession_base_ + 8 * random_.normal(), 20.0, 80.0) / 100.0;
    possession_sum_ += home_share;
    for (side s : {side::home, side::away}) {
      int me = index_of(s);
      double share = me == 0 ? home_share : 1 - home_share;
      play_side(s, index, when.nominal, share);
      running_.attacks[me] += static_cast<std::uint16_t>(random_.poisson(2.1 * share));
      running_.dangerous[me] +=
          static_cast<std::uint16_t>(random_.poisson(1.1 * share * attack_[me]));
    }
    running_.possession_home =
        static_cast<std::uint8_t>(std::lround(100 * possession_sum_ / (index + 1)));
    // A copy is appended each minute, so minutes[i] holds the totals through minute index i.
    plan_.minutes.push_back(running_);
  }

  void play_side(side s, int index, int nominal, double share) {
    int me = index_of(s);
    // The goal rate is used as a probability for the minute, so a side scores at most once a
    // minute.
    if (random_.chance(goal_rate(s, nominal))) score(s, index);
    // With attack 1 and half the ball, the chance is 11/90 a minute, about 11 shots a match. These
    // are shots that miss or are saved; score() adds a shot for each goal that is not an own goal.
    if (random_.chance(11.0 / 90 * attack_[me] * share * 2)) shoot(me, false);
    if (random_.chance(5.0 / 90 * attack_[me] * share * 2))
      add_event(event_kind::corner, s, index, random_.between(0, 59));
    // Fouls and offsides are only counted in the minute statistics and produce no events.
    if (random_.chance(11.5 / 90)) ++running_.fouls[me];
    if (random_.chance(2.0 / 90)) ++running_.offsides[me];
    // The yellow-card chance rises through the match, from a factor of about 0.6 at the start to
    // 1.4 from minute 90.
    if (random_.chance(1.9 / 90 * (0.6 + 0.8 * std::min(nominal, 90) / 90.0)))
      add_event(event_kind::yellow_card, s, index, random_.between(0, 59));
    if (random_.chance(0.08 / 90)) {
      add_event(event_kind::red_card, s, index, random_.between(0, 59));
      // Raising reds_ changes goal_rate for both sides in every later minute.
      ++reds_[me];
    }
  }

  void score(side s, int index) {
    // The second is drawn only up to 50, so a VAR check placed 8 seconds later still lands within
    // the same minute.
    int second = random_.between(0, 50);
    double kind = random_.uniform();
    // About 4% of goals are own goals, and no shot is recorded for them. Values from 0.04 to 0.12
    // (about 8%) are penalties, and the rest are goals from open play. Both of those add a shot on
    // target.
    if (kind < 0.04) {
      add_event(event_kind::own_goal, s, index, second);
    } else {
      bool penalty = kind < 0.12;
      add_event(penalty ? event_kind::penalty : event_kind::goal, s, index, second);
      shoot(index_of(s), true, penalty);
    }
    if (random_.chance(0.1)) add_event(event_kind::var, s, index, second + 8);
  }

  void shoot(int me, bool scored, bool penalty = false) {
    ++running_.shots[me];
    // A goal is always on target. Any other shot is on target one time in three (0.34). Expected
    // goals come from separate ranges: a fixed 0.76 for a penalty, 0.15–0.55 for a goal from play,
    // 0.05–0.22 for a saved shot, and 0.02–0.08 for a miss.
    if (scored || random_.chance(0.34)) {
      ++running_.on_target[me];
      running_.xg[me] += static_cast<float>(penalty  ? 0.76
                                            : scored ? random_.uniform(0.15, 0.55)
                                                     : random_.uniform(0.05, 0.22));
    } else {
      running_.xg[me] += static_cast<float>(random_.uniform(0.02, 0.08));
    }
  }

  match_plan& plan_;
  random_source& random_;
  std::array<double, 2> attack_{};
  std::array<int, 2> reds_{};
  double possession_base_ = 50;
  double possession_sum_ = 0;
  minute_stats running_;
};

}  // namespace

void write_match_script(match_plan& plan, const team& home, const team& away, random_source& random,
                        int& next_event_id) {
  plan.events.clear();
  plan.minutes.clear();
  // With an unconfirmed kick-off, the plan keeps empty events and minutes, and next_event_id is
  // left unchanged.
  if (plan.kickoff_unconfirmed) return;
  script_writer(plan, home, away, random).write();
  // Ids are given after the sort, so they rise in time order, and the counter ends one past the
  // last id used.
  for (auto& e : plan.events) e.id = next_event_id++;
}

}  // namespace gscope::standin
