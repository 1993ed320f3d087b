// goalscope-calibrate: plays the stand-in's match day for many seeds and prints what its
// results and prices look like beside real top leagues, so that a change of the goal or odds
// model can be judged by figures rather than by eye.
//
//   goalscope-calibrate [--seeds N] [--first-seed S] [--start 2025-05-10T12:00:00Z]

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "calibration/day_calibration.hpp"

namespace {

using namespace gscope::standin;

struct settings {
  int seeds = 40;
  std::uint64_t first_seed = 1;
  sim_seconds start = 0;
};

// Options come as name and value pairs; an unknown name, an unpaired trailing name, an unreadable
// start time or a seed count outside 1 to 10,000 makes it fail.
bool read_settings(int argc, char** argv, settings& s) {
  auto start = parse_utc_text("2025-05-10T12:00:00Z");
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string name = argv[i], value = argv[i + 1];
    if (name == "--seeds") {
      // atoi gives 0 for text that is no number, which the range check below then rejects.
      s.seeds = std::atoi(value.c_str());
    } else if (name == "--first-seed") {
      s.first_seed = std::strtoull(value.c_str(), nullptr, 10);
    } else if (name == "--start") {
      start = parse_utc_text(value);
    } else {
      return false;
    }
  }
  // An even argc means one name was left without its value, since the program name makes a
  // complete set of pairs odd.
  if (argc % 2 == 0 || !start || s.seeds < 1 || s.seeds > 10'000) return false;
  s.start = *start;
  return true;
}

void print_shares(const day_figures& f) {
  std::printf("%-12s %10s %10s  %s\n", "figure", "simulated", "range", "real leagues");
  for (const auto& c : check_figures(f))
    std::printf("%-12s %10.3f %4.3f-%4.3f  %-12s %s\n", std::string(c.range.name).c_str(), c.value,
                c.range.low, c.range.high, std::string(c.range.real).c_str(),
                c.within() ? "" : "<- out of range");
}

void print_goals(const day_figures& f) {
  std::printf("\ntotal goals  ");
  // The loop writes headers 0 to 6; the last column is labelled 7+ because it counts every higher
  // total.
  for (int g = 0; g + 1 < goal_columns; ++g) std::printf("%6d", g);
  std::printf("%6s", "7+");
  std::printf("\nsimulated    ");
  for (int n : f.by_total) std::printf("%6.3f", f.share(n));
  std::printf("\nreal, about  ");
  for (double p : real_goal_shares) std::printf("%6.3f", p);
  std::printf("\n");
}

void print_calibration(const day_figures& f) {
  std::printf("\nprices half an hour before kick-off, margin taken off in proportion\n");
  for (const auto& p : f.prices) {
    std::printf("%s\n  %-9s %9s %9s %9s %7s\n", p.market.c_str(), "implied", "stakes", "mean",
                "observed", "gap");
    for (const auto& b : p.bands) {
      // Bands that took less than one stake are left out rather than printing a mean over almost
      // nothing.
      if (b.stakes < 1) continue;
      // The sums are divided by stakes here; the gap is observed minus implied, so a positive
      // figure means those prices won more often than they claimed.
      double implied = b.implied / b.stakes, won = b.won / b.stakes;
      std::printf("  %.1f-%.1f %9.0f %9.3f %9.3f %+7.3f\n", b.low, b.high, b.stakes, implied, won,
                  won - implied);
    }
  }
  std::printf("\nbookmaker margins (mean overround)\n  %-22s %8s %8s\n", "", "1X2", "asian");
  for (const auto& m : f.margins)
    std::printf("  %-22s %7.1f%% %7.1f%%\n", m.name.c_str(), 100 * m.result, 100 * m.asian);
}

}  // namespace

int main(int argc, char** argv) {
  settings s;
  if (!read_settings(argc, argv, s)) {
    std::fprintf(stderr, "usage: %s [--seeds 1-10000] [--first-seed N] [--start UTC-time]\n",
                 argv[0]);
    // Exit status 2 marks a usage error, apart from the normal 0.
    return 2;
  }
  std::vector<std::uint64_t> seeds;
  // Consecutive seeds: --first-seed 5 --seeds 3 plays seeds 5, 6 and 7.
  for (int i = 0; i < s.seeds; ++i) seeds.push_back(s.first_seed + i);
  // Progress goes to stderr so that standard output carries only the report.
  std::fprintf(stderr, "playing %d days…\n", s.seeds);
  day_figures f = measure_days(seeds, s.start);
  std::printf("%d days from %s, %d matches, %d goals\n\n", f.days, utc_text(s.start).c_str(),
              f.matches, f.goals);
  print_shares(f);
  print_goals(f);
  print_calibration(f);
  return 0;
}
