/*
 * Holds the stream desk's lookups and the helpers that the stream routes share. find and find_key
 * scan the egresses by id or stream key, and refreshed moves a waiting egress to timeout once
 * wait_limit has passed since it started. recording_dir makes the recordings folder on first use
 * and caches it, and fresh_id builds identifiers from a serial and random bytes.
 * push_target_problem checks a studio push target, and page_origin with with_page_cors decides
 * which browser origins get CORS headers.
 */
#include "agent/stream_desk.hpp"

#include <sodium.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

// The desk's look-ups, the recording folder and the checks the stream routes share. The
// recording folder is private (mkdtemp, mode 0700) unless one is named: recordings are the
// user's picture and sound.

namespace gscope::standin {

stream_egress* stream_desk::find(std::string_view id) {
  for (auto& e : egresses)
    if (e.id == id) return &e;
  return nullptr;
}

stream_egress* stream_desk::find_key(std::string_view key) {
  for (auto& e : egresses)
    if (e.stream_key == key) return &e;
  return nullptr;
}

// The timeout is applied lazily: the state changes only when a caller refreshes the egress, so the
// routes refresh it before reading its state. Only waiting egresses time out; running ones are
// left alone.
const stream_egress& stream_desk::refreshed(stream_egress& egress) {
  if (egress.state == "waiting" &&
      std::chrono::steady_clock::now() - egress.started >= wait_limit) {
    egress.state = "timeout";
    egress.message = "60 秒内未收到推流，转推已结束";
  }
  return egress;
}

// A named folder is made with create_directories. Otherwise mkdtemp fills in the XXXXXX suffix and
// creates the folder with mode 0700. dir stays empty on failure, so the next call tries again.
const std::string& stream_desk::recording_dir() {
  if (!dir.empty()) return dir;
  if (!dir_option.empty()) {
    std::filesystem::create_directories(dir_option);
    dir = dir_option;
    return dir;
  }
  std::string pattern = (std::filesystem::temp_directory_path() / "gscope-streams-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot make a recording folder");
  dir = pattern;
  return dir;
}

// Six random bytes give twelve hex digits. serial is incremented first, so the first call with
// "eg-" returns "eg-1-" followed by those digits.
std::string stream_desk::fresh_id(std::string_view prefix) {
  unsigned char random[6];
  randombytes_buf(random, sizeof random);
  char hex[sizeof random * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, random, sizeof random);
  return std::string(prefix) + std::to_string(++serial) + "-" + hex;
}

std::string push_target_problem(std::string_view raw) {
  auto first = raw.find_first_not_of(" \t\r\n");
  if (first == std::string_view::npos) return "请输入推流目标地址";
  std::string_view url = raw.substr(first, raw.find_last_not_of(" \t\r\n") - first + 1);
  auto colon = url.find(':');
  bool scheme_ok = colon != std::string_view::npos && colon > 0 &&
                   std::isalpha(static_cast<unsigned char>(url[0]));
  for (std::size_t i = 0; scheme_ok && i < colon; ++i) {
    char c = url[i];
    scheme_ok = std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.';
  }
  bool clean = std::none_of(url.begin(), url.end(), [](char c) {
    return static_cast<unsigned char>(c) <= 0x20 || c == 0x7f;
  });
  if (!scheme_ok || !clean) return "地址格式不正确";
  std::string scheme(url.substr(0, colon));
  std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                 [](unsigned char c) { return std::tolower(c); });
  if (scheme != "rtmp" && scheme != "rtmps" && scheme != "srt")
    return "仅支持 rtmp:// rtmps:// srt:// 地址";
  std::string_view rest = url.substr(colon + 1);
  if (!rest.starts_with("//")) return "地址缺少主机名";
  rest.remove_prefix(2);
  std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (auto at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  // When the ']' is missing, find returns npos and npos + 1 wraps to 0, so the host comes out
  // empty and is reported as missing.
  std::string_view host = authority.starts_with('[') ? authority.substr(0, authority.find(']') + 1)
                                                     : authority.substr(0, authority.find(':'));
  if (host.empty()) return "地址缺少主机名";
  return "";
}

bool page_origin(std::string_view origin) {
  return origin == "gscope://app" || origin.starts_with("http://127.0.0.1:") ||
         origin.starts_with("http://localhost:");
}

// DELETE and Authorization are allowed here, for ending WHIP sessions and for the bearer header
// that WHIP requests carry.
reply with_page_cors(const request& req, reply r) {
  auto field = req[http::field::origin];
  if (page_origin(std::string_view(field.data(), field.size()))) {
    r.set(http::field::access_control_allow_origin, field);
    r.set(http::field::access_control_allow_methods, "GET, POST, DELETE, OPTIONS");
    r.set(http::field::access_control_allow_headers, "Content-Type, Authorization");
    // A WHIP client resolves the session's Location, which it can read only when exposed.
    r.set(http::field::access_control_expose_headers, "Location");
    r.set(http::field::access_control_max_age, "600");
  }
  r.set(http::field::vary, "Origin");
  return r;
}

}  // namespace gscope::standin
