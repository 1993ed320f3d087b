#pragma once
#include <optional>
#include <string>
#include <vector>

#include "ledger/signal_book.hpp"
#include "net/reply.hpp"

namespace gscope::standin {

// "2025-05-10 20:30:00": a time as the platform states it in Beijing business time (UTC+8,
// no designator).
std::string business_text(sim_seconds t);

// The summary of the signals published in the last `days` days before `now`: counts, rates
// in percent, profit in units, the longest runs, the cumulative profit in time order and the
// record per league. Rates without any decided signal are null.
json ledger_summary(const match_world& world, const std::vector<signal_record>& signals,
                    sim_seconds now, int days);

struct signal_filter {
  std::optional<std::string> match_id;
  std::optional<std::string> league;  // a league id or the league's name as stored
  int page = 1;
  int page_size = 20;
};

// {records, total}: the signals that pass the filter, newest first, one page of them.
json ledger_signals_page(const match_world& world, const std::vector<signal_record>& signals,
                         const signal_filter& filter);

}  // namespace gscope::standin
