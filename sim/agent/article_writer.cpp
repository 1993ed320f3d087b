/*
 * Builds deterministic analysis text and style instructions from a prompt. subject_of_prompt reads
 * the prompt line by line and collects the match, the pick and the recent-form section.
 * write_article seeds a 64-bit state from the seed and the team names. It then draws one phrasing
 * for each of three slots from that state, so equal inputs always give equal text.
 * write_style_instruction seeds the same picker from the articles alone, and is_style_request
 * tells the two prompt kinds apart by their opening words.
 */
#include "agent/article_writer.hpp"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace gscope::standin {
namespace {

constexpr std::string_view style_prompt_head = "用户过往文章：";

// Folds every byte of the text into a 64-bit hash, which this file uses to seed pick_one, so any
// change to the hashed text can change which phrasings are chosen.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 1469598103934665603ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

// Splits on '\n' without copying. A trailing newline adds no empty last line, but blank lines
// inside are kept, so "a\n\nb\n" gives {"a", "", "b"}, and empty text gives no lines.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    auto end = text.find('\n');
    lines.push_back(text.substr(0, end));
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

// The text after `head` at the start of a line, or nothing.
std::string_view after(std::string_view line, std::string_view head) {
  // A head followed by nothing also yields an empty view, and the callers treat that the same as a
  // missing head.
  return line.starts_with(head) ? line.substr(head.size()) : std::string_view{};
}

// Advances the state by one linear congruential step and indexes with its high bits. Each call
// changes state, so the order of calls in a caller fixes which phrasing each slot gets; choices
// must not be empty.
std::string_view pick_one(std::span<const std::string_view> choices, std::uint64_t& state) {
  state = state * 6364136223846793005ull + 1442695040888963407ull;
  return choices[(state >> 33) % choices.size()];
}

}  // namespace

article_subject subject_of_prompt(std::string_view prompt) {
  article_subject subject;
  bool in_form = false;
  for (std::string_view line : lines_of(prompt)) {
    if (auto rest = after(line, "比赛："); !rest.empty()) {
      constexpr std::string_view versus = " vs ";
      constexpr std::string_view open = "（";
      auto v = rest.find(versus);
      if (v == std::string_view::npos) continue;
      subject.home = rest.substr(0, v);
      auto tail = rest.substr(v + versus.size());
      auto o = tail.rfind(open);
      // Without an opening bracket, rfind gives npos and the whole tail becomes the away team,
      // with no league set.
      subject.away = tail.substr(0, o);
      if (o != std::string_view::npos) {
        auto league = tail.substr(o + open.size());
        if (league.ends_with("）")) league.remove_suffix(std::string_view("）").size());
        subject.league = league;
      }
    } else if (auto pick = after(line, "用户推荐方向："); !pick.empty()) {
      // The pick ends at the first full-width comma; without one, the whole remainder is kept.
      subject.pick = pick.substr(0, pick.find("，"));
    }
    // Any line starting with the opening bracket starts a new section, and only the recent-form
    // header switches collection on. Non-empty lines after it are gathered until the next bracket
    // line, and the header itself is not gathered.
    if (line.starts_with("【"))
      in_form = line.starts_with("【近10场硬数据】");
    else if (in_form && !line.empty())
      subject.form_lines += std::string(line) + "\n";
  }
  return subject;
}

std::string write_article(const article_subject& s, std::string_view seed) {
  // Mixing the team names into the seed gives different matches different phrasings even when they
  // share a seed text.
  std::uint64_t state = fnv1a(seed) ^ fnv1a(s.home + s.away);
  std::string home = s.home.empty() ? "主队" : s.home;
  std::string away = s.away.empty() ? "客队" : s.away;
  std::string league = s.league.empty() ? "本轮" : s.league + "这一轮";

  static constexpr std::array<std::string_view, 3> openings{
      "，两边最近的走势差得不少。", "，两队的近况放在一起看，差别一眼就能看出来。",
      "，先说两边最近十场的底子。"};
  static constexpr std::array<std::string_view, 3> middles{"主场这一块，", "从进失球看，",
                                                           "再看攻防两端，"};
  static constexpr std::array<std::string_view, 3> closings{
      "今早平台的赔率和这个判断是对得上的。", "临场以开赛前的盘为准，今早的价格还算合理。",
      "今早的盘口给得不算深，这个价可以接受。"};

  // The opening is drawn first, then the middle, then the closing; reordering these draws changes
  // the text produced for a given seed.
  std::string text = league + home + "对" + away + std::string(pick_one(openings, state));
  if (!s.form_lines.empty()) {
    text += "平台给的硬数据是这样的：";
    // Each gathered form line is joined with a full-width semicolon, and blank lines are skipped.
    for (std::string_view line : lines_of(s.form_lines)) {
      if (!line.empty()) text += std::string(line) + "；";
    }
    text += "这些数字摆在一起，谁的状态更稳是清楚的。";
  }
  text += "\n\n" + std::string(pick_one(middles, state)) + home + "在自己场地上的节奏更熟，" +
          away + "客场要面对的压力不小，但" + away +
          "的防守最近几场并没有崩，丢球都集中在下半场体能下来以后。";
  text += "两边的打法一个愿意控球推进，一个愿意收着打反击，比赛大概率会在中场来回拉扯。";
  text += "\n\n" + std::string(pick_one(closings, state));
  if (!s.pick.empty()) {
    text +=
        "我的看法是" + s.pick +
        "，指数上这个方向的价格给得合适，球队实力上有数据撑着，战术上打法也对路，这个判断可以做到。";
  } else {
    text += "综合指数、球队实力和战术三块，" + home + "这一边更值得参考。";
  }
  return text;
}

bool is_style_request(std::string_view prompt) { return prompt.starts_with(style_prompt_head); }

std::string write_style_instruction(std::string_view articles) {
  std::uint64_t state = fnv1a(articles);
  static constexpr std::array<std::string_view, 3> tones{
      "语气平实直接，像和朋友聊球", "语气干脆，判断先行", "语气稳重，先摆数据再下判断"};
  return "写作风格：" + std::string(pick_one(tones, state)) +
         "；句子长短交替，少用四字词；先摆近期战绩和进失球，再讲盘口和价格；结尾用指数、实力、战术三点收住，"
         "只用预测、分析、参考、看法这类说法。";
}

}  // namespace gscope::standin
