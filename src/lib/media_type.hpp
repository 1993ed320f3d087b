// Media types as HTTP writes them (type "/" subtype, then ";"-separated parameters).
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace gscope {

struct MediaType {
  std::string type;
  std::string subtype;
  std::vector<std::pair<std::string, std::string>> parameters;  // values unquoted, in order
};

struct MediaTypeError {
  std::string description;
};

// Reads `text` as a whole; nothing may precede or follow the media type.
std::variant<MediaType, MediaTypeError> parse_media_type(std::string_view text);

}  // namespace gscope
