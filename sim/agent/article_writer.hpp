// The stand-in's writer: deterministic Chinese text built from what a prompt or an agent
// request names, so that tests and demos can find the teams, the league and the pick of
// the request again in the answer, and the same request always gets the same words.
#pragma once
#include <string>
#include <string_view>

namespace gscope::standin {

// What an article is about. Empty fields are written around, never as blanks.
struct article_subject {
  std::string home;
  std::string away;
  std::string league;
  std::string pick;        // "让胜负 · 客队" and the like
  std::string form_lines;  // recent-form lines found in a prompt, one per line
};

// The subject found in a user prompt of the page's prompt builder ("比赛：A vs B（L）",
// "用户推荐方向：…" and the lines of the recent-form section).
article_subject subject_of_prompt(std::string_view prompt);

// A few paragraphs of analysis about `subject`, separated by an empty line; `seed` picks
// among the phrasings.
std::string write_article(const article_subject& subject, std::string_view seed);

// The answer to a style-learning request: one style instruction of fewer than 300 characters.
std::string write_style_instruction(std::string_view articles);

// True for the prompt of a style-learning request.
bool is_style_request(std::string_view prompt);

}  // namespace gscope::standin
