#pragma once
#include "net/request_context.hpp"
#include "net/router.hpp"
#include "orders/order_store.hpp"

namespace gscope::standin {

// The signed-in caller's orders; a demo account's are seeded the first time they are read.
order_store account_orders(request_context& ctx);

// GET /orders and POST /orders/{orderNo}/refund.
void add_order_routes(router& routes);
// The reviewer who decides a refund, and orders of a chosen age (--test-routes only).
void add_order_test_routes(router& routes);

}  // namespace gscope::standin
