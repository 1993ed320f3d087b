/*
 * Applies the refund terms to stored orders and renders orders for clients. refund_refused tests
 * its conditions in order: one application per order, then the window, then whether the wallet
 * still covers a top-up. order_json reuses it for the refundable flag and shows its times through
 * business_time_text.
 */
#include "orders/order_refund.hpp"

#include "matchday/utc_time.hpp"

namespace gscope::standin {

namespace {

constexpr std::int64_t beijing_offset_s = 8 * 3600;

}  // namespace

bool is_refund_category(std::string_view kind, std::string_view category) {
  if (kind == order_content) return category == "CONTENT_MISMATCH" || category == "MATCH_ABANDONED";
  if (kind == order_recharge) return category == "RECHARGE_UNUSED";
  return false;
}

std::optional<refund_refusal> refund_refused(const order_row& order, std::int64_t now_ms,
                                             std::int64_t balance_cents) {
  // Any status other than PAID, or a recorded application time, counts as already applied. Because
  // this runs first, a refunded order past the window reports 107101 rather than 107102.
  if (order.status != "PAID" || order.refund_applied_ms)
    return refund_refusal{http::status::conflict, 107101, "该订单已申请过退款（每单限 1 次）"};
  // The window includes its end: exactly refund_window_ms after created_ms is still allowed.
  if (now_ms - order.created_ms > refund_window_ms)
    return refund_refusal{http::status::conflict, 107102, "已超过 7 天退款申请期限"};
  // For example, a 2000-cent top-up with a 1500-cent balance is refused.
  if (order.kind == order_recharge && balance_cents < order.amount_cents)
    return refund_refusal{http::status::conflict, 107104, "该笔充值的金币已部分消费，无法原路退款"};
  return std::nullopt;
}

std::string business_time_text(std::int64_t epoch_ms) {
  std::string text = utc_text(epoch_ms / 1000 + beijing_offset_s);  // 2025-05-10T20:30:00Z
  // The 'T' at index 10 becomes a space and the trailing 'Z' is dropped, since the shifted time is
  // no longer UTC.
  text[10] = ' ';
  text.pop_back();
  return text;
}

json order_json(const order_row& order, std::int64_t now_ms, std::int64_t balance_cents) {
  json refund = nullptr;
  if (order.refund_applied_ms) {
    refund = {
        {"category", order.refund_category.value_or("")},
        {"reason", order.refund_reason.value_or("")},
        {"appliedAt", business_time_text(*order.refund_applied_ms)},
        {"reviewComment", order.review_comment ? json(*order.review_comment) : json(nullptr)}};
  }
  return {{"orderNo", order.order_no},
          {"type", order.kind},
          {"title", order.title},
          {"amountCents", order.amount_cents},
          {"payChannel", order.channel},
          {"status", order.status},
          {"createdAt", business_time_text(order.created_ms)},
          {"refundDeadline", business_time_text(order.created_ms + refund_window_ms)},
          {"refundable", !refund_refused(order, now_ms, balance_cents).has_value()},
          {"refund", std::move(refund)}};
}

}  // namespace gscope::standin
