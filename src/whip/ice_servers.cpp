#include "ice_servers.hpp"

#include <curl/curl.h>

#include "curl_handles.hpp"

namespace gscope::whip {
namespace {

const char* bad_server = "ICE 服务器格式不正确";

std::string escaped(const std::string& text) {
  CurlText out(curl_easy_escape(nullptr, text.c_str(), static_cast<int>(text.size())));
  if (!out) throw CommandError(bad_server);
  return out.get();
}

// "turn:host:port?transport=udp" in RTCIceServer's form to webrtcbin's URI with credentials.
std::string turn_uri(const std::string& url, const std::string& username, const std::string& credential) {
  const bool secure = url.starts_with("turns:");
  std::string rest = url.substr(secure ? 6 : 5);
  if (rest.starts_with("//")) rest.erase(0, 2);
  if (rest.empty() || rest.find('@') != std::string::npos) throw CommandError(bad_server);
  return std::string(secure ? "turns://" : "turn://") + escaped(username) + ":" + escaped(credential) + "@" + rest;
}

std::vector<std::string> urls_of(const json& caller) {
  const json& urls = caller.at("urls");
  if (urls.is_string()) return {urls.get<std::string>()};
  if (!urls.is_array()) throw CommandError(bad_server);
  std::vector<std::string> list;
  for (const json& url : urls) {
    if (!url.is_string()) throw CommandError(bad_server);
    list.push_back(url.get<std::string>());
  }
  return list;
}

std::string text_field(const json& caller, const char* key) {
  if (!caller.contains(key) || caller[key].is_null()) return {};
  if (!caller[key].is_string()) throw CommandError(bad_server);
  return caller[key].get<std::string>();
}

}  // namespace

IceServers ice_servers(const json& caller) {
  IceServers servers{studio_stun_servers[0], {}};
  if (caller.is_null()) return servers;
  if (!caller.is_object() || !caller.contains("urls")) throw CommandError(bad_server);
  const std::string username = text_field(caller, "username");
  const std::string credential = text_field(caller, "credential");
  for (const std::string& url : urls_of(caller)) {
    if (url.starts_with("turn:") || url.starts_with("turns:"))
      servers.turns.push_back(turn_uri(url, username, credential));
  }
  return servers;
}

}  // namespace gscope::whip
