// A multipart/form-data body (RFC 7578) carrying one file, as the platform's upload
// endpoints expect it.
#pragma once

#include <string>
#include <string_view>

namespace gscope {

struct MultipartForm {
  std::string content_type;  // "multipart/form-data; boundary=..."
  std::string body;
};

// Four random 64-bit numbers as 16 lower-case hex digits each, joined by "-".
std::string random_form_boundary();

// One part named `field` with `content` as its data, `filename` as its file name and
// `media_type` (already checked by the caller) as its Content-Type.
MultipartForm single_file_form(std::string_view field, std::string_view filename, std::string_view media_type,
                               std::string_view content, std::string_view boundary = random_form_boundary());

}  // namespace gscope
