#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/database.hpp"

namespace gscope::standin {

// The account's order history: analyses bought (CONTENT) and gold top-ups (RECHARGE), each
// with at most one refund application. Times are epoch milliseconds.
inline constexpr std::string_view order_content = "CONTENT";
inline constexpr std::string_view order_recharge = "RECHARGE";

struct order_row {
  std::string order_no;
  std::int64_t account_id = 0;
  std::string kind;   // CONTENT or RECHARGE
  std::string title;  // what was bought
  std::int64_t amount_cents = 0;
  std::string channel;  // GOLD, CARD or STRIPE
  std::string status;   // PAID, REFUNDING, REFUNDED, REFUND_REJECTED
  std::int64_t created_ms = 0;
  std::optional<std::string> refund_category;
  std::optional<std::string> refund_reason;
  std::optional<std::int64_t> refund_applied_ms;
  std::optional<std::string> review_comment;
};

struct order_page {
  std::vector<order_row> records;
  std::int64_t total = 0;
};

// Creates its tables on construction; cheap enough to make per request.
class order_store {
 public:
  explicit order_store(database& db);

  // Newest first.
  order_page list(std::int64_t account_id, std::string_view kind, std::int64_t page_num,
                  std::int64_t page_size) const;
  // Only the account's own order: another account's number reads as absent.
  std::optional<order_row> find(std::int64_t account_id, std::string_view order_no) const;
  std::optional<order_row> find_any(std::string_view order_no) const;
  void add(const order_row& row);
  void set_refund(const order_row& row);

  // True the first time it is asked for an account, so a seed runs once per account even
  // in a database kept from an earlier run.
  bool claim_seed(std::int64_t account_id);

  std::string next_order_no(std::string_view kind);

 private:
  database& db_;
};

}  // namespace gscope::standin
