/*
 * Checks base64_decode against a table of inputs, each expecting either the decoded bytes or the
 * exact error description, and checks that base64_encode round-trips every prefix of a buffer
 * holding all 256 byte values. The cases cover every padding length, the standard alphabet's + and
 * /, symbols outside that alphabet, misplaced or miscounted padding, and final symbols whose
 * unused bits are not zero.
 */
#include "base64.hpp"

#include <gtest/gtest.h>

namespace gscope {
namespace {

// bytes_or_error holds the expected bytes when ok is true and the expected error description
// otherwise.
struct DecodeCase {
  std::string text;
  std::string bytes_or_error;
  bool ok;
};

TEST(Base64, DecodesStrictlyAndDescribesFailures) {
  // Offsets in the error texts are zero-based positions in the text; for example, the space in "Zm
  // 9v" sits at offset 2.
  const DecodeCase cases[] = {
      {"", "", true},
      {"Zg==", "f", true},
      {"Zm8=", "fo", true},
      {"Zm9v", "foo", true},
      {"AP8A/w==", std::string("\x00\xff\x00\xff", 4), true},
      {"+/+/", "\xfb\xff\xbf", true},
      {"Zm9v!mFy", "Invalid symbol 33, offset 4.", false},
      {"Zm9-", "Invalid symbol 45, offset 3.", false},  // URL-safe alphabet is not accepted
      {"Zm 9v", "Invalid symbol 32, offset 2.", false},
      {"Zg=a", "Invalid symbol 61, offset 2.", false},  // padding inside the text
      {"Zg", "Invalid padding", false},
      {"Zg=", "Invalid padding", false},
      {"Zg===", "Invalid padding", false},
      {"Zm9v====", "Invalid padding", false},
      {"Z===", "Encoded text cannot have a 6-bit remainder.", false},
      {"Zh==", "Invalid last symbol 104, offset 1.", false},  // non-zero unused bits
      {"Zm9=", "Invalid last symbol 57, offset 2.", false},
  };
  for (const auto& c : cases) {
    auto result = base64_decode(c.text);
    if (c.ok) {
      // ASSERT ends the test at the first result of the wrong kind, so the std::get that follows
      // cannot throw.
      ASSERT_TRUE(std::holds_alternative<std::string>(result)) << c.text;
      EXPECT_EQ(std::get<std::string>(result), c.bytes_or_error) << c.text;
    } else {
      ASSERT_TRUE(std::holds_alternative<Base64Error>(result)) << c.text;
      EXPECT_EQ(std::get<Base64Error>(result).description, c.bytes_or_error) << c.text;
    }
  }
}

TEST(Base64, EncodingRoundTripsEveryLengthAndByte) {
  std::string bytes;
  // The bytes run from 255 down to 0, so every byte value appears and the prefixes hit each length
  // remainder modulo 3.
  for (int i = 0; i < 256; ++i) bytes.push_back(static_cast<char>(255 - i));
  EXPECT_EQ(base64_encode("foob"), "Zm9vYg==");
  // Each prefix from empty up to all 256 bytes is encoded and decoded, covering outputs with zero,
  // one and two padding characters.
  for (std::size_t n = 0; n <= bytes.size(); n += 1) {
    std::string part = bytes.substr(0, n);
    auto decoded = base64_decode(base64_encode(part));
    ASSERT_TRUE(std::holds_alternative<std::string>(decoded)) << n;
    EXPECT_EQ(std::get<std::string>(decoded), part) << n;
  }
}

}  // namespace
}  // namespace gscope
