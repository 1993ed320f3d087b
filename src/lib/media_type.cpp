/*
 * Parses a media type such as "text/plain; charset="utf-8"" by hand. A Reader cursor walks the
 * text once, and token and quoted_string take the pieces. The first failure becomes a
 * MediaTypeError naming what was expected, the byte position and what was found there. Blanks are
 * allowed only around ';', so a trailing blank, or one around '=' or '/', is an error.
 */
#include "media_type.hpp"

#include <cstdio>
#include <optional>

namespace gscope {
namespace {

bool is_tchar(char c) {
  if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9')) return true;
  return std::string_view("!#$%&'*+-.^_`|~").find(c) != std::string_view::npos;
}

// Excludes '"', '\\' and control bytes other than tab, while bytes from 0x80 up pass.
bool is_qdtext(unsigned char c) {
  return c == '\t' || c == ' ' || c == 0x21 || (c >= 0x23 && c <= 0x5B) || (c >= 0x5D && c <= 0x7E) || c >= 0x80;
}

bool is_quoted_pair_char(unsigned char c) { return c == '\t' || (c >= 0x20 && c != 0x7F); }

// A cursor over the text that remembers the first thing it could not read.
class Reader {
 public:
  explicit Reader(std::string_view text) : text_(text) {}

  bool at_end() const { return pos_ == text_.size(); }
  char peek() const { return text_[pos_]; }

  bool take(char c) {
    if (at_end() || peek() != c) return false;
    ++pos_;
    return true;
  }

  void skip_blanks() {
    while (!at_end() && (peek() == ' ' || peek() == '\t')) ++pos_;
  }

  std::optional<std::string> token() {
    std::size_t start = pos_;
    while (!at_end() && is_tchar(peek())) ++pos_;
    if (pos_ == start) return std::nullopt;
    return std::string(text_.substr(start, pos_ - start));
  }

  std::optional<std::string> quoted_string() {
    std::size_t start = pos_;
    if (!take('"')) return std::nullopt;
    std::string value;
    while (!at_end()) {
      auto c = static_cast<unsigned char>(peek());
      if (c == '"') {
        ++pos_;
        return value;
      }
      // A backslash followed by a control byte is not an escape. It then fails the qdtext test
      // below, and the value ends in failure at the backslash.
      if (c == '\\' && pos_ + 1 < text_.size() && is_quoted_pair_char(text_[pos_ + 1])) {
        value.push_back(text_[pos_ + 1]);
        pos_ += 2;
      } else if (is_qdtext(c)) {
        value.push_back(peek());
        ++pos_;
      } else {
        return std::nullopt;
      }
    }
    pos_ = start;  // unterminated: report at the opening quote
    return std::nullopt;
  }

  MediaTypeError error(std::string_view expected) const {
    std::string found;
    if (at_end()) {
      found = "end of text";
    } else if (auto c = static_cast<unsigned char>(peek()); c > 0x20 && c < 0x7F) {
      found = std::string("'") + peek() + "'";
    } else {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02x", c);
      found = hex;
    }
    return {"expected " + std::string(expected) + " at position " + std::to_string(pos_) + ", found " + found};
  }

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

std::optional<MediaTypeError> read_parameter(Reader& in, MediaType& media) {
  auto name = in.token();
  // E.g. "text/html;" reaches here at position 10 and yields "expected a parameter name at
  // position 10, found end of text".
  if (!name) return in.error("a parameter name");
  if (!in.take('=')) return in.error("'=' after the parameter name");
  bool quoted = !in.at_end() && in.peek() == '"';
  auto value = quoted ? in.quoted_string() : in.token();
  if (!value) return in.error(quoted ? "a closed quoted string" : "a parameter value");
  // Names keep their case, and duplicates are all kept in text order.
  media.parameters.emplace_back(std::move(*name), std::move(*value));
  return std::nullopt;
}

}  // namespace

std::variant<MediaType, MediaTypeError> parse_media_type(std::string_view text) {
  Reader in(text);
  MediaType media;
  auto type = in.token();
  if (!type) return in.error("a type");
  if (!in.take('/')) return in.error("'/' after the type");
  auto subtype = in.token();
  if (!subtype) return in.error("a subtype");
  media.type = std::move(*type);
  media.subtype = std::move(*subtype);
  // Each round needs a ';', so "text/html " is rejected at position 10 rather than accepted.
  while (!in.at_end()) {
    in.skip_blanks();
    if (!in.take(';')) return in.error("';' before a parameter");
    in.skip_blanks();
    if (auto error = read_parameter(in, media)) return *error;
  }
  return media;
}

}  // namespace gscope
