#include "content_security_policy.hpp"

#include <string_view>

#include "build_settings.hpp"
#include "endpoints.hpp"

namespace gscope {
namespace {

std::vector<std::string> split_hosts(std::string_view list) {
  std::vector<std::string> hosts;
  while (!list.empty()) {
    auto end = list.find(';');
    // Empty pieces are skipped: "a;;b;" gives "a" and "b".
    if (auto host = list.substr(0, end); !host.empty()) hosts.emplace_back(host);
    list = end == std::string_view::npos ? std::string_view{} : list.substr(end + 1);
  }
  return hosts;
}

// "http://host[:port]" of an http(s) API base, or empty for anything else.
std::string http_origin_of(std::string_view base) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (base.starts_with(scheme)) {
      auto rest = base.substr(scheme.size());
      return std::string(scheme) + std::string(rest.substr(0, rest.find('/')));
    }
  }
  return {};
}

std::string websocket_twin(const std::string& http_origin) {
  // Only origins from http_origin_of come here, so the scheme is one of the two and its 7 or 8
  // characters are replaced.
  return http_origin.starts_with("https://") ? "wss://" + http_origin.substr(8) : "ws://" + http_origin.substr(7);
}

std::string connect_sources(const std::vector<std::string>& bridge_origins) {
  std::vector<std::string> sources{"'self'"};
  sources.insert(sources.end(), bridge_origins.begin(), bridge_origins.end());
  for (const auto& host : split_hosts(build::web_hosts)) {
    // Each host yields four sources: https and wss for the host and for its www form.
    for (const auto& name : {host, "www." + host}) {
      sources.push_back("https://" + name);
      sources.push_back("wss://" + name);
    }
  }
  std::string server(build::platform_server);
  sources.push_back("http://" + server);
  sources.push_back("ws://" + server);
  // A development or test run points GSCOPE_API_BASE at another server; the page must reach
  // its WebSocket feed and agent there as it would the built-in one.
  if (auto origin = http_origin_of(api_base()); !origin.empty() && origin != "http://" + server) {
    sources.push_back(origin);
    sources.push_back(websocket_twin(origin));
  }
  if (!build::extra_http_origin.empty()) sources.emplace_back(build::extra_http_origin);
  // The port wildcard admits a loopback WebSocket on any port.
  sources.push_back("ws://127.0.0.1:*");

  std::string joined;
  // Sources are joined with single spaces, in the order they were added.
  for (const auto& source : sources) joined += (joined.empty() ? "" : " ") + source;
  return joined;
}

}  // namespace

// Directives are separated by "; " and the last one has no trailing separator.
std::string content_security_policy(const std::vector<std::string>& bridge_origins) {
  return "default-src 'self'; "
         "script-src 'self' 'wasm-unsafe-eval'; "
         "style-src 'self' 'unsafe-inline'; "
         "img-src 'self' data: blob:; "
         "media-src 'self' blob:; "
         "connect-src " +
         connect_sources(bridge_origins) +
         "; "
         "worker-src 'self' blob:; "
         "font-src 'self' data:";
}

}  // namespace gscope
