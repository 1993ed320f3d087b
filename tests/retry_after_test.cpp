/*
 * Table-driven check of parse_retry_after: an optional plus sign and ASCII digits up to
 * UINT64_MAX, with space or tab padding, give the number; anything else gives nullopt. That covers
 * one past 64 bits, a fraction, a minus sign, bare or doubled signs, inner spaces, empty or blank
 * text, an HTTP date, a byte above ASCII and full-width digits.
 */
#include "retry_after.hpp"

#include <gtest/gtest.h>

namespace gscope {
namespace {

TEST(RetryAfter, AcceptsOnlyPlainWholeSeconds) {
  const std::pair<std::string, std::optional<std::uint64_t>> cases[] = {
      {"30", 30},
      {" +30 ", 30},
      {"\t7\t", 7},
      {"0", 0},
      {"007", 7},
      {"18446744073709551615", UINT64_MAX},
      {"18446744073709551616", std::nullopt},  // does not fit 64 bits
      {"30.5", std::nullopt},
      {"-1", std::nullopt},
      {"+", std::nullopt},
      {"-", std::nullopt},
      {"++30", std::nullopt},
      {"3 0", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"Wed, 21 Oct 2015 07:28:00 GMT", std::nullopt},
      {"30\x80", std::nullopt},                    // a byte outside visible ASCII makes the header unreadable
      {"\xef\xbc\x93\xef\xbc\x90", std::nullopt},  // full-width digits
  };
  // Each value is printed in quotes on failure, so padding and blank inputs stay visible in the
  // message.
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(parse_retry_after(value), expected) << '"' << value << '"';
  }
}

}  // namespace
}  // namespace gscope
