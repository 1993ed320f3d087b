#pragma once
#include <cstdint>

#include "orders/order_store.hpp"

namespace gscope::standin {

// A few days of purchases and top-ups for a demo account, written the first time its orders
// are read: one of each refund state, and one purchase past the 7-day window.
void seed_demo_orders(order_store& orders, std::int64_t account_id, std::int64_t now_ms);

}  // namespace gscope::standin
