/*
 * Parses the query parameters of GET /matches into a match_list_query and cuts a page of matches
 * with it. read_list_query checks the parameters one by one and stops at the first bad one with
 * its message. select_matches then applies every given condition together, keeps the world's order
 * (reversed for the finished list) and slices the page.
 */
#include "matchday/match_list_query.hpp"

#include <algorithm>
#include <array>
#include <charconv>
#include <string_view>

#include "matchday/match_timeline.hpp"

namespace gscope::standin {

namespace {

constexpr int max_page_size = 500;
constexpr std::size_t max_keyword_bytes = 100;
constexpr std::array<std::string_view, 5> statuses{"NS", "IN_PLAY", "PAUSED", "FINISHED",
                                                   "UNKNOWN"};

// The whole text must be digits within range; "20x", "" and, with a low of 1, "0" are all refused.
std::optional<int> whole_number(const std::string& text, int low, int high) {
  int value = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high)
    return std::nullopt;
  return value;
}

// Only ASCII letters change; other bytes such as CJK names pass through, so matching stays
// byte-wise.
std::string lower_ascii(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// The keyword is already lowered, so both sides compare in lower case. A substring of any team or
// league name, or of the league alias, is a hit.
bool mentions(const match_world& world, const match_plan& m, const std::string& keyword) {
  const auto& home = world.home_of(m).name;
  const auto& away = world.away_of(m).name;
  const auto& spec = *world.league_of(m).spec;
  for (std::string_view text :
       {std::string_view(home.plain), std::string_view(home.i18n), std::string_view(away.plain),
        std::string_view(away.i18n), spec.name, spec.name_i18n, spec.alias_i18n})
    if (lower_ascii(text).find(keyword) != std::string::npos) return true;
  return false;
}

// The live list holds the matches at half-time too: a client that loads live and upcoming
// matches must not lose a match for the fifteen minutes of its pause.
bool status_matches(std::string_view wanted, std::string_view actual) {
  if (wanted == "IN_PLAY") return actual == "IN_PLAY" || actual == "PAUSED";
  return wanted == actual;
}

bool selected(const match_world& world, const match_plan& m, const match_list_query& q,
              sim_seconds now) {
  // Every condition that is given must hold; absent ones are skipped.
  if (q.day && (m.kickoff < q.day->first || m.kickoff >= q.day->second)) return false;
  if (q.from && m.kickoff < *q.from) return false;
  if (q.to && m.kickoff > *q.to) return false;
  // Status is read at `now`, so the same query returns different lists as the clock runs.
  if (q.status && !status_matches(*q.status, status_at(m, now).status)) return false;
  return q.keyword.empty() || mentions(world, m, q.keyword);
}

}  // namespace

std::variant<match_list_query, query_error> read_list_query(const request_target& target) {
  match_list_query q;
  if (auto date = target.param("date")) {
    q.day = local_day(*date);
    if (!q.day) return query_error{"date 须为 YYYY-MM-DD 格式的日期"};
  }
  if (auto status = target.param("status")) {
    if (std::find(statuses.begin(), statuses.end(), *status) == statuses.end())
      return query_error{"status 须为 NS、IN_PLAY、PAUSED、FINISHED 或 UNKNOWN"};
    q.status = *status;
  }
  // A `from` or `to` that is present but does not parse refuses the call, and the message names
  // it.
  for (auto [name, slot] : {std::pair{"from", &q.from}, std::pair{"to", &q.to}}) {
    auto text = target.param(name);
    if (!text) continue;
    *slot = parse_local_text(*text);
    if (!*slot) return query_error{std::string(name) + " 须为 YYYY-MM-DDTHH:mm:ss 格式的时间"};
  }
  if (auto keyword = target.param("keyword")) {
    // The limit counts bytes before lowering, so about 33 three-byte characters already reach it.
    if (keyword->size() > max_keyword_bytes) return query_error{"keyword 过长"};
    q.keyword = lower_ascii(*keyword);
  }
  if (auto size = target.param("pageSize")) {
    auto value = whole_number(*size, 1, max_page_size);
    if (!value) return query_error{"pageSize 须为 1–500 的整数"};
    q.page_size = *value;
  }
  // Clients name the page number either way (the writing studio sends `page`); `pageNum`
  // wins when both come.
  for (const char* name : {"page", "pageNum"}) {
    auto num = target.param(name);
    if (!num) continue;
    auto value = whole_number(*num, 1, 1'000'000);
    if (!value) return query_error{std::string(name) + " 须为正整数"};
    q.page_num = *value;
  }
  return q;
}

match_page select_matches(const match_world& world, const match_list_query& query,
                          sim_seconds now) {
  std::vector<const match_plan*> all;
  for (const auto& m : world.matches())
    if (selected(world, m, query, now)) all.push_back(&m);
  // Newest first for the finished list; the other lists keep the world's order.
  if (query.status == "FINISHED") std::reverse(all.begin(), all.end());
  match_page page;
  page.total = all.size();
  // page_num and page_size are at least 1, so page 3 of 20 starts at index 40. A page past the end
  // has no records, but total still counts the whole list.
  std::size_t first =
      static_cast<std::size_t>(query.page_num - 1) * static_cast<std::size_t>(query.page_size);
  for (std::size_t i = first; i < all.size() && i < first + query.page_size; ++i)
    page.records.push_back(all[i]);
  return page;
}

}  // namespace gscope::standin
