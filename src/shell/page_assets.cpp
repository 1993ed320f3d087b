/*
 * Finds one of the build's embedded files for a request target. The query and fragment are cut off
 * and the rest percent-decoded. Paths that are malformed, not rooted at "/", or contain "..", a
 * backslash, a NUL or "//" are refused, and "/" becomes the entry page. The remaining path must
 * equal an embedded file's path exactly; its bytes are returned unchanged, with a content type
 * picked from the suffix.
 */
#include "page_assets.hpp"

#include <string>

#include "embedded_asset_table.hpp"

namespace gscope {
namespace {

// Suffixes are tried in table order and the first match wins, so "/app.mjs" gets the JavaScript
// type. A path with no known suffix is served as application/octet-stream.
std::string_view mime_for(std::string_view path) {
  static constexpr std::pair<std::string_view, std::string_view> types[] = {
      {".html", "text/html; charset=utf-8"},
      {".js", "text/javascript; charset=utf-8"},
      {".mjs", "text/javascript; charset=utf-8"},
      {".css", "text/css; charset=utf-8"},
      {".json", "application/json"},
      {".svg", "image/svg+xml"},
      {".png", "image/png"},
      {".jpg", "image/jpeg"},
      {".ico", "image/x-icon"},
      {".wasm", "application/wasm"},
      {".woff2", "font/woff2"},
      {".mp3", "audio/mpeg"},
      {".wav", "audio/wav"},
  };
  for (auto [suffix, type] : types) {
    if (path.ends_with(suffix)) return type;
  }
  return "application/octet-stream";
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Fails when a '%' lacks two hex digits after it. For "a%4" the '%' is at index 1 and 1 + 2 >= 3,
// so nothing is returned; "%2e" decodes to '.'.
std::optional<std::string> percent_decode(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out += text[i];
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    int hi = hex_value(text[i + 1]), lo = hex_value(text[i + 2]);
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    i += 2;
  }
  return out;
}

// Runs on the decoded path, so "%2e%2e" is caught as "..".
bool climbs_or_hides(std::string_view path) {
  return path.find("..") != std::string_view::npos || path.find('\\') != std::string_view::npos ||
         path.find('\0') != std::string_view::npos || path.find("//") != std::string_view::npos;
}

}  // namespace

std::optional<PageAsset> find_page_asset(std::string_view target) {
  // The query is cut before decoding, so an encoded "%3F" stays part of the path.
  auto path = percent_decode(target.substr(0, target.find_first_of("?#")));
  if (!path || path->empty() || path->front() != '/' || climbs_or_hides(*path)) return std::nullopt;
  if (*path == "/") *path = "/index.html";
  for (std::size_t i = 0; i < embedded_file_count; ++i) {
    const EmbeddedFile& file = embedded_files[i];
    if (*path == file.path) {
      std::string_view bytes(reinterpret_cast<const char*>(file.begin),
                             static_cast<std::size_t>(file.end - file.begin));
      return PageAsset{bytes, mime_for(*path)};
    }
  }
  return std::nullopt;
}

}  // namespace gscope
