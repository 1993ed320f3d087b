#include "update_manifest.hpp"

#include <nlohmann/json.hpp>

#include <charconv>
#include <vector>

namespace gscope::update {
namespace {

using json = nlohmann::json;

std::string text_field(const json& object, const char* key, const char* where) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string() || found->get_ref<const std::string&>().empty()) {
    throw ManifestError(std::string("更新清单有误：") + where + "缺少 `" + key + "`");
  }
  return found->get<std::string>();
}

std::vector<long long> version_parts(std::string_view version) {
  std::vector<long long> parts;
  for (;;) {
    std::size_t dot = version.find('.');
    std::string_view part = version.substr(0, dot);
    long long value = 0;
    auto [end, error] = std::from_chars(part.data(), part.data() + part.size(), value);
    parts.push_back(error == std::errc() ? value : 0);
    if (dot == std::string_view::npos) break;
    version.remove_prefix(dot + 1);
  }
  return parts;
}

}  // namespace

int compare_versions(std::string_view a, std::string_view b) {
  auto left = version_parts(a);
  auto right = version_parts(b);
  for (std::size_t i = 0; i < std::max(left.size(), right.size()); ++i) {
    long long l = i < left.size() ? left[i] : 0;
    long long r = i < right.size() ? right[i] : 0;
    if (l != r) return l < r ? -1 : 1;
  }
  return 0;
}

UpdatePackage read_manifest(std::string_view text, std::string_view platform, std::string_view base) {
  json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) throw ManifestError("更新清单有误：不是 JSON 对象");
  UpdatePackage package;
  package.version = text_field(document, "version", "清单");
  if (auto notes = document.find("notes"); notes != document.end() && notes->is_string())
    package.notes = notes->get<std::string>();
  auto platforms = document.find("platforms");
  if (platforms == document.end() || !platforms->is_object()) return package;
  auto entry = platforms->find(std::string(platform));
  // A manifest offering nothing newer may list no package for this machine.
  if (entry == platforms->end() || !entry->is_object()) return package;
  std::string url = text_field(*entry, "url", "安装包");
  package.signature = text_field(*entry, "signature", "安装包");
  if (url.find("://") == std::string::npos) {
    while (url.starts_with('/')) url.erase(0, 1);
    url = std::string(base) + "/" + url;
  }
  package.url = std::move(url);
  return package;
}

}  // namespace gscope::update
