#pragma once
#include "net/reply_gate.hpp"
#include "net/request_context.hpp"
#include "net/router.hpp"
#include "orders/order_store.hpp"

namespace gscope::standin {

// The signed-in caller's orders; a demo account's are seeded the first time they are read.
order_store account_orders(request_context& ctx);

// Refund replies held back by a test (before the application is looked at), so that the page
// can be seen acting while one is under way.
reply_gate& refund_reply_gate();

// GET /orders and POST /orders/{orderNo}/refund.
void add_order_routes(router& routes);
// The reviewer who decides a refund, and orders of a chosen age (--test-routes only).
void add_order_test_routes(router& routes);

}  // namespace gscope::standin
