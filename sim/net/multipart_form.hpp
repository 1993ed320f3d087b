#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace gscope::standin {

// One part of a multipart/form-data body (RFC 7578).
struct form_part {
  std::string name;
  std::optional<std::string> filename;
  std::string content_type;  // lower-cased media type; "text/plain" when the part names none
  std::string body;
};

// The boundary of a "multipart/form-data; boundary=..." Content-Type; nothing for any other
// type or a boundary that RFC 2046 does not allow (empty or longer than 70 characters).
std::optional<std::string> form_data_boundary(std::string_view content_type);

// Splits the body at the boundary. Nothing when the body is not a complete multipart body:
// no opening or closing delimiter, or a part without a form-data disposition and name.
std::optional<std::vector<form_part>> parse_form_data(std::string_view body,
                                                      std::string_view boundary);

}  // namespace gscope::standin
