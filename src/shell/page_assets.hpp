// The page's files, embedded in the program and looked up by request path.
#pragma once

#include <optional>
#include <string_view>

namespace gscope {

struct PageAsset {
  std::string_view bytes;
  std::string_view mime;
};

// The asset a request target (path with an optional query) names. "/" is the entry page.
// Anything that is not exactly an embedded file, including any attempt to climb out with
// "..", encoded or not, finds nothing.
std::optional<PageAsset> find_page_asset(std::string_view target);

}  // namespace gscope
