#include "browser_access.hpp"

#include <sodium.h>

#include <stdexcept>

namespace gscope {
namespace {

// Finds `name=` among the `;`-separated pairs of a Cookie header after leading spaces; the first
// match wins, and `namex=1` is skipped because `=` must follow the name directly.
std::optional<std::string_view> cookie_value(std::string_view header, std::string_view name) {
  while (!header.empty()) {
    auto end = header.find(';');
    std::string_view pair = header.substr(0, end);
    while (pair.starts_with(' ')) pair.remove_prefix(1);
    if (pair.starts_with(name) && pair.substr(name.size()).starts_with('=')) return pair.substr(name.size() + 1);
    if (end == std::string_view::npos) break;
    header.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace

std::string BrowserAccess::fresh_secret() {
  if (sodium_init() < 0) throw std::runtime_error("libsodium could not be initialised");
  unsigned char bytes[32];
  randombytes_buf(bytes, sizeof bytes);
  char hex[sizeof bytes * 2 + 1];
  sodium_bin2hex(hex, sizeof hex, bytes, sizeof bytes);
  // sodium_bin2hex ends the hex digits with a terminator, so the returned string is exactly 64
  // characters.
  return hex;
}

bool BrowserAccess::host_allowed(std::string_view host) const {
  auto port = std::to_string(port_);
  return host == "127.0.0.1:" + port || host == "localhost:" + port;
}

bool BrowserAccess::origin_allowed(std::string_view origin) const {
  auto port = std::to_string(port_);
  return origin == "http://127.0.0.1:" + port || origin == "http://localhost:" + port;
}

bool BrowserAccess::matches(std::string_view candidate) const {
  // sodium_memcmp needs equal lengths; its running time does not depend on where the bytes differ.
  return candidate.size() == secret_.size() && sodium_memcmp(candidate.data(), secret_.data(), secret_.size()) == 0;
}

bool BrowserAccess::key_presented(std::string_view target, std::string_view cookie_header) const {
  if (auto key = query_value(target, "key"); key && matches(*key)) return true;
  auto cookie = cookie_value(cookie_header, cookie_name);
  return cookie && matches(*cookie);
}

std::optional<std::string_view> query_value(std::string_view target, std::string_view name) {
  auto start = target.find('?');
  if (start == std::string_view::npos) return std::nullopt;
  std::string_view query = target.substr(start + 1);
  // The fragment is dropped first, so `?key=abc#x` yields `abc`; values are not percent-decoded.
  query = query.substr(0, query.find('#'));
  while (!query.empty()) {
    auto end = query.find('&');
    std::string_view pair = query.substr(0, end);
    if (pair.starts_with(name) && pair.substr(name.size()).starts_with('=')) return pair.substr(name.size() + 1);
    if (end == std::string_view::npos) break;
    query.remove_prefix(end + 1);
  }
  return std::nullopt;
}

}  // namespace gscope
