#include "net/request_log.hpp"

namespace gscope::standin {

namespace {

std::string_view path_of(std::string_view target) { return target.substr(0, target.find('?')); }

// The target with the value of every `token` query key left out: the feeds take the access
// token in the query, and the log hands targets to whoever asks.
std::string without_tokens(std::string_view target) {
  auto query = target.find('?');
  if (query == std::string_view::npos) return std::string(target);
  std::string out(target.substr(0, query + 1));
  std::string_view rest = target.substr(query + 1);
  while (true) {
    auto amp = rest.find('&');
    std::string_view item = rest.substr(0, amp);
    out += item.starts_with("token=") ? std::string_view("token=…") : item;
    if (amp == std::string_view::npos) break;
    out += '&';
    rest.remove_prefix(amp + 1);
  }
  return out;
}

}  // namespace

void request_log::record(std::string_view method, std::string_view target) {
  if (!ignored_prefix_.empty() && path_of(target).starts_with(ignored_prefix_)) return;
  entries_.push_back({++last_, std::string(method), without_tokens(target)});
  if (entries_.size() > capacity) entries_.pop_front();
}

request_log::answer request_log::since(std::uint64_t mark, std::string_view path_prefix) const {
  answer out;
  out.complete = entries_.empty() || entries_.front().number <= mark + 1;
  for (const auto& e : entries_) {
    if (e.number <= mark || !path_of(e.target).starts_with(path_prefix)) continue;
    ++out.count;
    if (out.listed.size() < max_listed) out.listed.push_back(e.method + " " + e.target);
  }
  return out;
}

}  // namespace gscope::standin
