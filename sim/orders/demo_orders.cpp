/*
 * Writes a fixed set of orders for one account, each dated a set number of hours before now_ms.
 * Order numbers are drawn from the store, and the refund fields are filled only for seeds that
 * name a category.
 */
#include "orders/demo_orders.hpp"

#include <array>
#include <string_view>

namespace gscope::standin {

namespace {

constexpr std::int64_t hour_ms = 3600LL * 1000;

struct seed {
  std::string_view kind;
  std::string_view title;
  std::int64_t amount_cents;
  std::string_view channel;
  std::int64_t hours_ago;
  std::string_view status;
  std::string_view category;  // empty: no refund applied
  std::string_view reason;
  std::string_view comment;
};

// The refund rows cover REFUNDING, REFUNDED and REFUND_REJECTED, and only the reviewed ones carry
// a comment. The 10 * 24 and 9 * 24 hour rows fall outside the 7-day refund window.
constexpr std::array seeds{
    seed{order_content, "英超 曼城 vs 阿森纳 · 亚盘深度解析", 900, "GOLD", 5, "PAID", "", "", ""},
    seed{order_content, "西甲 皇家马德里 vs 巴塞罗那 · 大小球前瞻", 1200, "CARD", 30, "REFUNDING",
         "MATCH_ABANDONED", "比赛因暴雨中断，赛果未产生", ""},
    seed{order_content, "意甲 国际米兰 vs AC米兰 · 让球推荐", 800, "GOLD", 52, "REFUNDED",
         "CONTENT_MISMATCH", "正文推荐主队，数据选项却是客队", "核实内容不一致，金币已退回"},
    seed{order_content, "德甲 拜仁慕尼黑 vs 多特蒙德 · 半场走势", 600, "GOLD", 80,
         "REFUND_REJECTED", "CONTENT_MISMATCH", "觉得分析不准",
         "赛果不在退款范围内（条款第 5.7 条）"},
    seed{order_content, "法甲 巴黎圣日耳曼 vs 马赛 · 角球专题", 500, "GOLD", 10 * 24, "PAID", "",
         "", ""},
    seed{order_recharge, "充值 20 金币", 2000, "STRIPE", 3, "PAID", "", "", ""},
    seed{order_recharge, "充值 10 金币", 1000, "STRIPE", 9 * 24, "PAID", "", "", ""},
};

}  // namespace

void seed_demo_orders(order_store& orders, std::int64_t account_id, std::int64_t now_ms) {
  for (const auto& s : seeds) {
    order_row row;
    row.order_no = orders.next_order_no(s.kind);
    row.account_id = account_id;
    row.kind = s.kind;
    row.title = s.title;
    row.amount_cents = s.amount_cents;
    row.channel = s.channel;
    row.status = s.status;
    // The creation time counts back from now_ms: a seed 5 hours ago with now_ms = 100,000,000
    // gives 100,000,000 - 18,000,000 = 82,000,000.
    row.created_ms = now_ms - s.hours_ago * hour_ms;
    if (!s.category.empty()) {
      row.refund_category = std::string(s.category);
      row.refund_reason = std::string(s.reason);
      // The application is dated one hour after the purchase, which keeps it inside the refund
      // window.
      row.refund_applied_ms = row.created_ms + hour_ms;
      if (!s.comment.empty()) row.review_comment = std::string(s.comment);
    }
    orders.add(row);
  }
}

}  // namespace gscope::standin
