// What the stand-in's model service and cloud agent share: the failure each is scripted to
// answer with (test controls), which articles each account has had written, and the last
// requests each received, so that the end-to-end tests can check what the page and the host
// sent. The server runs on one thread, so nothing here is locked.
#pragma once
#include <cstddef>
#include <deque>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "net/reply.hpp"
#include "net/reply_gate.hpp"

namespace gscope::standin {

// How /v1/chat/completions answers.
enum class chat_mode {
  normal,              // an article (or a style instruction) in the OpenAI form
  empty_choices,       // {"choices": []}
  null_content,        // the first choice's content is null
  empty_content,       // the first choice's content is ""
  http502_long_body,   // 502 with 1,000 Chinese characters of text
  non_json_200,        // 200 with a body that is not JSON
  drop,                // the connection is cut without an answer
  http401_echoes_key,  // 401 whose message quotes the key presented, as some services do
};

// How the agent's /generate answers.
enum class generate_mode {
  normal,        // code 0: the article, "base" first and "rewrite" after, published with consent
  unpublished,   // code 0, published false and no publishError
  code_error,    // {"code": 1} without a message
  http404,       // 404 with a short text body
  non_json_200,  // 200 with a body that is not JSON
  http401_echoes_token,  // 401 whose text quotes the session token of the request
};

// How the agent's /templates answers.
enum class templates_mode {
  normal,      // code 0 with a version and a system text
  empty,       // code 0 with an empty system text
  code_error,  // code 1 with a message
};

struct agent_desk {
  chat_mode chat = chat_mode::normal;
  generate_mode generate = generate_mode::normal;
  templates_mode templates = templates_mode::normal;

  // /generate replies held back by the test control until it lets them go.
  reply_gate generate_gate;

  // Accounts and matches that already had a first article ("base"); later ones are rewrites.
  std::set<std::pair<std::string, std::string>> written;

  // The last requests, oldest first, at most `kept` of each.
  static constexpr std::size_t kept = 50;
  std::deque<json> generate_requests;
  std::deque<json> chat_requests;

  static void remember(std::deque<json>& log, json entry) {
    log.push_back(std::move(entry));
    while (log.size() > kept) log.pop_front();
  }
};

}  // namespace gscope::standin
