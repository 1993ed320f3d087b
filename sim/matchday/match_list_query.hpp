#pragma once
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "matchday/match_world.hpp"
#include "net/request_target.hpp"

namespace gscope::standin {

// One page of GET /matches: by date, by status (optionally within a kick-off range), or the
// search among upcoming matches by keyword.
struct match_list_query {
  std::optional<std::pair<sim_seconds, sim_seconds>> day;  // kick-off within [first, second)
  std::optional<std::string> status;
  std::optional<sim_seconds> from, to;  // kick-off range, both ends included
  std::string keyword;
  int page_size = 20;
  int page_num = 1;  // from `pageNum` or `page`
};

struct query_error {
  std::string message;
};

// Reads the query; a value out of range or of the wrong form gives the message to refuse
// the call with.
std::variant<match_list_query, query_error> read_list_query(const request_target& target);

struct match_page {
  std::vector<const match_plan*> records;
  std::size_t total = 0;  // matches of the whole list
};

// The matches of the query at `now`, by kick-off (newest first for the finished list),
// and the requested page of them.
match_page select_matches(const match_world& world, const match_list_query& query, sim_seconds now);

}  // namespace gscope::standin
