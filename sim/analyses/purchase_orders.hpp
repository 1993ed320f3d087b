#pragma once
#include <cstdint>
#include <string>

#include "analyses/analysis_catalogue.hpp"
#include "store/database.hpp"

namespace gscope::standin {

// Puts what the account paid for into its order history (the orders/ routes list it and take
// refund applications for it): an analysis bought with gold or by card, a credited top-up.
void record_analysis_order(database& db, const match_world& world, std::int64_t account,
                           const std::string& order_no, const expert_analysis& a,
                           const std::string& channel);
void record_top_up_order(database& db, std::int64_t account, const std::string& order_no,
                         std::int64_t amount_cents);

}  // namespace gscope::standin
