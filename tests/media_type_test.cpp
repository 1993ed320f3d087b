/*
 * Checks the media type parser on one full value with parameters, then on a table of texts that
 * must either parse or fail with an exact description naming a zero-based byte position and what
 * was found there.
 */
#include "media_type.hpp"

#include <gtest/gtest.h>

namespace gscope {
namespace {

TEST(MediaType, ParsesTypeSubtypeAndParameters) {
  // Whitespace around ';' is skipped, quoted values lose their quotes, and the backslash escape in
  // x's quoted value yields a literal quote, so x reads back as a"b.
  auto parsed = parse_media_type("text/plain ; charset=\"utf-8\";q=0.5;x=\"a\\\"b\"");
  ASSERT_TRUE(std::holds_alternative<MediaType>(parsed));
  const auto& media = std::get<MediaType>(parsed);
  EXPECT_EQ(media.type, "text");
  EXPECT_EQ(media.subtype, "plain");
  using Parameters = std::vector<std::pair<std::string, std::string>>;
  // Parameters come back in their order of appearance, and q stays plain text.
  EXPECT_EQ(media.parameters, (Parameters{{"charset", "utf-8"}, {"q", "0.5"}, {"x", "a\"b"}}));
}

TEST(MediaType, RefusesWhatIsNotAMediaType) {
  // An empty error marks a text that must parse. Non-printable characters are shown in hex: in
  // "image /png" the space at byte 5 appears as 0x20, and the CR after "image/png" as 0x0d. '/'
  // and '(' are shown quoted.
  const std::pair<std::string, std::string> cases[] = {
      {"image/png", ""},
      {"image/svg+xml", ""},
      {"application/vnd.api+json;charset=utf-8", ""},
      {"", "expected a type at position 0, found end of text"},
      {"png", "expected '/' after the type at position 3, found end of text"},
      {"image/", "expected a subtype at position 6, found end of text"},
      {"/png", "expected a type at position 0, found '/'"},
      {"image /png", "expected '/' after the type at position 5, found 0x20"},
      {"image/png/x", "expected ';' before a parameter at position 9, found '/'"},
      {"image/png ", "expected ';' before a parameter at position 10, found end of text"},
      {"image/png;", "expected a parameter name at position 10, found end of text"},
      {"image/png; a", "expected '=' after the parameter name at position 12, found end of text"},
      {"image/png; a=", "expected a parameter value at position 13, found end of text"},
      {"image/png; a=\"open", "expected a closed quoted string at position 13, found '\"'"},
      {"image/png\r\nX-Injected: 1", "expected ';' before a parameter at position 9, found 0x0d"},
      {"ima(ge/png", "expected '/' after the type at position 3, found '('"},
  };
  for (const auto& [text, error] : cases) {
    auto parsed = parse_media_type(text);
    if (error.empty()) {
      EXPECT_TRUE(std::holds_alternative<MediaType>(parsed)) << text;
    } else {
      ASSERT_TRUE(std::holds_alternative<MediaTypeError>(parsed)) << text;
      EXPECT_EQ(std::get<MediaTypeError>(parsed).description, error) << text;
    }
  }
}

}  // namespace
}  // namespace gscope
