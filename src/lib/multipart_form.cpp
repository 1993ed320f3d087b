/*
 * Builds a one-file multipart/form-data body. random_form_boundary draws the boundary from
 * libsodium. single_file_form writes the part header, the content and the closing delimiter, and
 * returns the matching Content-Type. The boundary is drawn anew on each call that uses the default
 * argument.
 */
#include "multipart_form.hpp"

#include <array>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <stdexcept>

#include <sodium.h>

namespace gscope {
namespace {

void ensure_sodium() {
  // sodium_init runs once per process through the function-local static. If it failed, every later
  // call throws too.
  static const bool ready = sodium_init() >= 0;
  if (!ready) throw std::runtime_error("libsodium could not be initialised");
}

// Quotes and line breaks would end the disposition header early; they are written as
// percent escapes, as browsers do for file names in form data.
std::string escape_disposition_value(std::string_view value) {
  std::string out;
  out.reserve(value.size());
  for (char c : value) {
    if (c == '"') {
      out += "%22";
    } else if (c == '\r') {
      out += "%0D";
    } else if (c == '\n') {
      out += "%0A";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

}  // namespace

std::string random_form_boundary() {
  ensure_sodium();
  std::array<std::uint64_t, 4> numbers{};
  randombytes_buf(numbers.data(), sizeof numbers);
  std::string boundary;
  for (std::uint64_t n : numbers) {
    char hex[17];
    // The number is zero-padded to 16 digits, so the boundary is always 67 characters: 64 hex
    // digits and 3 dashes.
    std::snprintf(hex, sizeof hex, "%016" PRIx64, n);
    if (!boundary.empty()) boundary.push_back('-');
    boundary += hex;
  }
  return boundary;
}

MultipartForm single_file_form(std::string_view field, std::string_view filename, std::string_view media_type,
                               std::string_view content, std::string_view boundary) {
  std::string delimiter = "--" + std::string(boundary);
  std::string body;
  body.reserve(content.size() + 256);
  body += delimiter + "\r\n";
  body += "Content-Disposition: form-data; name=\"" + escape_disposition_value(field) + "\"; filename=\"" +
          escape_disposition_value(filename) + "\"\r\n";
  body += "Content-Type: " + std::string(media_type) + "\r\n\r\n";
  body += content;
  // The CRLF before the closing delimiter belongs to the delimiter, not to the content.
  body += "\r\n" + delimiter + "--\r\n";
  return {"multipart/form-data; boundary=" + std::string(boundary), std::move(body)};
}

}  // namespace gscope
