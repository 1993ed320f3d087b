#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/reply.hpp"
#include "orders/order_store.hpp"

namespace gscope::standin {

// The platform's refund terms: a refund may be applied for within 7 days of the purchase,
// once per order; a bought analysis only for the two listed reasons (never for the result);
// a top-up only while its gold is still in the wallet.
inline constexpr std::int64_t refund_window_ms = 7LL * 24 * 3600 * 1000;

// The reasons a refund may be applied for, by order kind; empty when the kind has none.
bool is_refund_category(std::string_view kind, std::string_view category);

struct refund_refusal {
  http::status status;
  int code;
  std::string message;
};

// Why this order cannot take a refund application now, if it cannot. `balance_cents` is the
// account's gold (a top-up's refund takes its gold back).
std::optional<refund_refusal> refund_refused(const order_row& order, std::int64_t now_ms,
                                             std::int64_t balance_cents);

// The order as the platform sends it; its times are business times (Beijing, no designator).
json order_json(const order_row& order, std::int64_t now_ms, std::int64_t balance_cents);

// "YYYY-MM-DD HH:MM:SS" of the instant in Beijing time.
std::string business_time_text(std::int64_t epoch_ms);

}  // namespace gscope::standin
