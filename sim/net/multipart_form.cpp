/*
 * Splits multipart/form-data bodies into parts. form_data_boundary takes the boundary from the
 * Content-Type. parse_form_data finds the opening delimiter, then for each part skips padding and
 * CRLF and cuts up to the next CRLF-prefixed delimiter. parse_part reads that slice's headers with
 * parse_header_value. Any malformed part rejects the whole body rather than being dropped.
 */
#include "net/multipart_form.hpp"

#include <boost/algorithm/string/predicate.hpp>

#include "net/header_parameters.hpp"

namespace gscope::standin {

namespace {

constexpr std::string_view crlf = "\r\n";

// Skips the transport padding (spaces and tabs) that may follow a delimiter, then its CRLF.
bool skip_padding_and_crlf(std::string_view body, std::size_t& pos) {
  while (pos < body.size() && (body[pos] == ' ' || body[pos] == '\t')) ++pos;
  // At the end of the body substr gives empty text, so a delimiter that ends the body without "--"
  // fails here.
  if (body.substr(pos, 2) != crlf) return false;
  pos += 2;
  return true;
}

std::optional<form_part> parse_part(std::string_view raw) {
  auto headers_end = raw.find("\r\n\r\n");
  std::size_t body_start;
  std::string_view headers;
  // When the part starts with CRLF, its header block is empty and its body begins right after that
  // CRLF.
  if (raw.substr(0, 2) == crlf) {
    body_start = 2;  // a part with no headers at all
  } else if (headers_end != std::string_view::npos) {
    headers = raw.substr(0, headers_end);
    body_start = headers_end + 4;
  } else {
    return std::nullopt;
  }
  // The defaults are no name, no filename and text/plain. The body runs from the blank line to the
  // CRLF that belongs to the next delimiter.
  form_part part{"", std::nullopt, "text/plain", std::string(raw.substr(body_start))};
  bool has_disposition = false;
  while (!headers.empty()) {
    auto eol = headers.find(crlf);
    std::string_view line = headers.substr(0, eol);
    // The last header line has no CRLF of its own, because the block was cut just before the blank
    // line.
    headers = eol == std::string_view::npos ? std::string_view() : headers.substr(eol + 2);
    auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view name = line.substr(0, colon);
    auto value = parse_header_value(line.substr(colon + 1));
    if (!value) return std::nullopt;
    if (boost::algorithm::iequals(name, "content-disposition")) {
      // The token is lower-cased, so "Form-Data" also matches. Any other disposition rejects the
      // whole body.
      if (value->token != "form-data") return std::nullopt;
      has_disposition = true;
      part.name = value->parameter("name").value_or("");
      // An absent filename stays empty; filename="" gives an empty string.
      part.filename = value->parameter("filename");
    } else if (boost::algorithm::iequals(name, "content-type")) {
      // Only the media type is kept, and charset and other parameters are dropped. When the header
      // repeats, the last one wins.
      part.content_type = value->token;
    }
  }
  if (!has_disposition || part.name.empty()) return std::nullopt;
  return part;
}

}  // namespace

std::optional<std::string> form_data_boundary(std::string_view content_type) {
  auto value = parse_header_value(content_type);
  if (!value || value->token != "multipart/form-data") return std::nullopt;
  auto boundary = value->parameter("boundary");
  if (!boundary || boundary->empty() || boundary->size() > 70) return std::nullopt;
  return boundary;
}

std::optional<std::vector<form_part>> parse_form_data(std::string_view body,
                                                      std::string_view boundary) {
  // Boundary "xy" gives delimiter "--xy". Later delimiters must follow a CRLF, and that CRLF
  // belongs to the delimiter, not to the body of the part before it.
  const std::string delimiter = "--" + std::string(boundary);
  const std::string inner_delimiter = std::string(crlf) + delimiter;
  // The first delimiter opens the body or follows a preamble line.
  std::size_t pos;
  if (body.substr(0, delimiter.size()) == delimiter) {
    pos = delimiter.size();
  } else {
    // With a preamble, the first delimiter must start a line of its own.
    auto found = body.find(inner_delimiter);
    if (found == std::string_view::npos) return std::nullopt;
    pos = found + inner_delimiter.size();
  }
  std::vector<form_part> parts;
  for (;;) {
    // "--" straight after a delimiter closes the body.
    if (body.substr(pos, 2) == "--") return parts;  // closing delimiter; the epilogue is ignored
    if (!skip_padding_and_crlf(body, pos)) return std::nullopt;
    auto next = body.find(inner_delimiter, pos);
    // No further delimiter means the body is cut short and has no closing delimiter.
    if (next == std::string_view::npos) return std::nullopt;
    auto part = parse_part(body.substr(pos, next - pos));
    if (!part) return std::nullopt;
    parts.push_back(std::move(*part));
    pos = next + inner_delimiter.size();
  }
}

}  // namespace gscope::standin
