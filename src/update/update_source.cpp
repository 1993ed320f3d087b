#include "update_source.hpp"

#include <cstdlib>

#include "build_settings.hpp"
#include "utf8.hpp"

namespace gscope::update {
namespace {

constexpr std::string_view update_path = "/update/assistant-cn";

std::string without_trailing_slashes(std::string text) {
  while (text.ends_with('/')) text.pop_back();
  return text;
}

}  // namespace

std::string update_base_for(std::string_view api_base, std::string_view builtin) {
  std::size_t separator = api_base.find("://");
  if (separator == std::string_view::npos || separator == 0) return without_trailing_slashes(std::string(builtin));
  std::size_t host_end = api_base.find('/', separator + 3);
  std::string_view root = api_base.substr(0, host_end);
  if (root.size() == separator + 3) return without_trailing_slashes(std::string(builtin));
  return std::string(root) + std::string(update_path);
}

std::string update_base() {
  const char* api = std::getenv("GSCOPE_API_BASE");
  if (api != nullptr && is_valid_utf8(api)) return update_base_for(api, build::update_base);
  return without_trailing_slashes(std::string(build::update_base));
}

std::string_view platform_key() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux-unknown";
#endif
}

}  // namespace gscope::update
