/*
 * Keeps the fixed table of leagues, each with its plain name, Chinese name or search alias,
 * region, tier, team count, goals per match, matches per day and lottery flag, and maps a region
 * to the UTC hours its matches kick off. A league's id is its position in the table, so inserting
 * or moving a row renumbers every league after it. Some rows have an empty Chinese name and carry
 * only the alias. The kickoff windows depend on the region alone, so leagues of one region share
 * them.
 */
#include "matchday/league_catalogue.hpp"

#include <array>

namespace gscope::standin {

namespace {

// Some Chinese names are full names and some short forms, as the platform sends both; the
// short form users type ("西甲" for 西班牙甲级联赛) is kept beside a full name for the search.
constexpr std::array<league_spec, 32> leagues{{
    {"Premier League", "英超", "", region::england, 1, 20, 2.8, 3.5, true},
    {"La Liga", "西班牙甲级联赛", "西甲", region::spain, 1, 20, 2.6, 3.0, true},
    {"Serie A", "意甲", "", region::italy, 1, 20, 2.7, 3.0, true},
    {"Bundesliga", "德国甲级联赛", "德甲", region::germany, 1, 18, 3.1, 3.0, true},
    {"Ligue 1", "法甲", "", region::france, 1, 18, 2.7, 3.0, true},
    {"UEFA Champions League", "欧冠", "", region::europe, 1, 32, 3.0, 2.5, true},
    {"UEFA Europa League", "欧联", "", region::europe, 1, 32, 2.8, 2.5, true},
    {"UEFA Europa Conference League", "欧协联", "", region::europe, 1, 32, 2.9, 2.5, true},
    {"Championship", "英格兰冠军联赛", "英冠", region::england, 2, 24, 2.5, 4.0, true},
    {"Eredivisie", "荷甲", "", region::netherlands, 1, 18, 3.2, 2.5, true},
    {"Primeira Liga", "葡萄牙超级联赛", "葡超", region::portugal, 1, 18, 2.6, 2.5, true},
    {"Brasileirão Série A", "巴甲", "", region::brazil, 1, 20, 2.4, 3.0, true},
    {"Liga Profesional Argentina", "阿甲", "", region::argentina, 1, 28, 2.2, 3.0, true},
    {"J1 League", "", "日职联", region::japan, 1, 20, 2.6, 3.0, true},
    {"K League 1", "韩K1联赛", "", region::korea, 1, 12, 2.5, 2.0, true},
    {"MLS", "", "美职联", region::usa, 1, 28, 3.0, 4.0, true},
    {"Chinese Super League", "中超", "", region::china, 2, 16, 2.8, 2.5, true},
    {"China League One", "中甲", "", region::china, 3, 16, 2.6, 2.0, false},
    {"Allsvenskan", "瑞典超", "", region::sweden, 2, 16, 2.9, 2.0, true},
    {"Eliteserien", "挪超", "", region::norway, 2, 16, 3.0, 2.0, true},
    {"Superliga", "丹超", "", region::denmark, 2, 12, 2.8, 1.5, false},
    {"Jupiler Pro League", "比甲", "", region::belgium, 2, 16, 2.9, 2.0, true},
    {"Süper Lig", "土超", "", region::turkey, 2, 19, 2.9, 2.0, false},
    {"Scottish Premiership", "苏超", "", region::scotland, 2, 12, 2.7, 1.5, false},
    {"A-League Men", "澳超", "", region::australia, 2, 12, 3.1, 1.5, true},
    {"Saudi Pro League", "沙特联", "", region::saudi, 2, 18, 2.9, 2.0, false},
    {"J2 League", "日职乙", "", region::japan, 3, 20, 2.4, 2.5, true},
    {"Egyptian Premier League", "", "埃及超", region::egypt, 3, 18, 2.2, 2.0, false},
    {"Veikkausliiga", "", "芬超", region::finland, 3, 12, 2.8, 1.5, false},
    {"USL Championship", "", "美冠", region::usa, 3, 24, 2.7, 3.0, false},
    {"Indian Super League", "", "印超", region::india, 3, 12, 2.9, 1.5, false},
    {"League of Ireland Premier Division", "", "爱超", region::ireland, 3, 10, 2.5, 1.5, false},
}};

}  // namespace

// A view of the constexpr table; it stays valid for the whole run.
std::span<const league_spec> league_catalogue() { return leagues; }

// Hours are UTC and may pass 24: 21.5 to 25.5 runs from 21:30 to 01:30 the next day.
kickoff_window kickoff_hours(region where) {
  switch (where) {
    case region::brazil:
    case region::argentina:
      return {21.5, 25.5};
    case region::usa:
      return {23.0, 27.0};
    case region::japan:
    case region::korea:
    case region::china:
    case region::australia:
      return {3.0, 12.0};
    case region::saudi:
    case region::egypt:
    case region::turkey:
      return {13.0, 19.0};
    case region::india:
      return {12.0, 15.0};
    // Every region not listed above, the European ones among them, kicks off between 11:30 and
    // 20:45.
    default:
      return {11.5, 20.75};
  }
}

}  // namespace gscope::standin
