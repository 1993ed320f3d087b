// Who may talk to browser mode: only pages this run served, on this machine. Any web page
// the user visits can reach a loopback port, so the per-run secret, the Host and the
// Origin are all checked.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace gscope {

class BrowserAccess {
 public:
  BrowserAccess(std::string secret, unsigned short port) : secret_(std::move(secret)), port_(port) {}

  // 32 random bytes as 64 lower-case hex digits, fresh for each run.
  static std::string fresh_secret();

  const std::string& secret() const { return secret_; }
  unsigned short port() const { return port_; }
  std::string page_origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

  bool host_allowed(std::string_view host) const;
  // An absent Origin is allowed only where browsers omit it (plain page loads).
  bool origin_allowed(std::string_view origin) const;
  // The key from the query `key` or the cookie set when the page was first served.
  bool key_presented(std::string_view target, std::string_view cookie_header) const;

  static constexpr std::string_view cookie_name = "gscope_key";

 private:
  bool matches(std::string_view candidate) const;

  std::string secret_;
  unsigned short port_;
};

// The value of `name` in the query of a request target, percent-decoding nothing (the
// values this mode reads are plain).
std::optional<std::string_view> query_value(std::string_view target, std::string_view name);

}  // namespace gscope
