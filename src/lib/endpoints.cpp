/*
 * Works out where the platform is reached. The API base comes from GSCOPE_API_BASE or the build
 * settings. The WebSocket root and the agent base are derived from it, and current_endpoints
 * bundles all three for the get_endpoints command. The environment is read on every call and
 * nothing is kept.
 */
#include "endpoints.hpp"

#include <cstdlib>

#include "build_settings.hpp"
#include "utf8.hpp"

namespace gscope {
namespace {

std::string builtin_api_base() { return "http://" + std::string(build::platform_server) + "/api/predictx"; }

// Only the text before the first ';' of the built-in host list is used, or the whole text when it
// has no ';'.
std::string first_web_host() {
  auto hosts = build::web_hosts;
  return std::string(hosts.substr(0, hosts.find(';')));
}

}  // namespace

std::string server_root_of(std::string_view base) {
  for (std::string_view scheme : {"http://", "https://"}) {
    if (!base.starts_with(scheme)) continue;
    std::string_view rest = base.substr(scheme.size());
    std::string_view host = rest.substr(0, rest.find('/'));
    if (host.empty()) return {};
    return std::string(scheme) + std::string(host);
  }
  return {};
}

std::string agent_base() {
  // A development or test run points GSCOPE_API_BASE at a stand-in that is also the agent.
  const char* value = std::getenv("GSCOPE_API_BASE");
  if (value != nullptr && is_valid_utf8(value)) {
    if (std::string root = server_root_of(value); !root.empty()) return root;
  }
  return std::string(build::agent_base);
}

std::string api_base() {
  const char* value = std::getenv("GSCOPE_API_BASE");
  if (value != nullptr && is_valid_utf8(value)) return value;
  return builtin_api_base();
}

std::string ws_base_for(std::string_view base) {
  auto separator = base.find("://");
  if (separator == std::string_view::npos) return "wss://" + first_web_host() + "/ws";
  std::string_view scheme = base.substr(0, separator);
  std::string_view rest = base.substr(separator + 3);
  std::string_view host = rest.substr(0, rest.find('/'));
  return std::string(scheme == "https" ? "wss" : "ws") + "://" + std::string(host) + "/ws";
}

Endpoints current_endpoints() {
  std::string base = api_base();
  std::string ws = ws_base_for(base);
  return {std::move(base), std::move(ws), agent_base()};
}

CommandSpec get_endpoints_command() {
  return {"get_endpoints", {}, Execution::Inline, [](const json&) {
            Endpoints e = current_endpoints();
            return json{{"apiBase", e.api_base}, {"wsBase", e.ws_base}, {"agentBase", e.agent_base}};
          }};
}

}  // namespace gscope
