#include "utf8.hpp"

namespace gscope {
namespace {

struct Range {
  unsigned char lo, hi;
};

// Expected length and the allowed range of the second byte for a lead byte, from the
// well-formed table of Unicode (no overlongs, no surrogates, nothing above U+10FFFF).
struct LeadRule {
  std::size_t length;  // 0 for a byte that cannot start a sequence
  Range second;
};

LeadRule rule_for(unsigned char b) {
  if (b < 0x80) return {1, {0, 0}};
  if (b >= 0xC2 && b <= 0xDF) return {2, {0x80, 0xBF}};
  if (b == 0xE0) return {3, {0xA0, 0xBF}};
  if (b == 0xED) return {3, {0x80, 0x9F}};
  if (b >= 0xE1 && b <= 0xEF) return {3, {0x80, 0xBF}};
  if (b == 0xF0) return {4, {0x90, 0xBF}};
  if (b == 0xF4) return {4, {0x80, 0x8F}};
  if (b >= 0xF1 && b <= 0xF3) return {4, {0x80, 0xBF}};
  return {0, {0, 0}};
}

// Bytes of the sequence at `i` that are well formed so far: equal to the rule's length for a
// complete character; shorter (at least 1) for the maximal invalid subpart, which a lossy
// decoder replaces with one U+FFFD.
std::size_t scan(std::string_view s, std::size_t i, bool& complete) {
  LeadRule rule = rule_for(static_cast<unsigned char>(s[i]));
  complete = rule.length != 0;
  if (rule.length <= 1) return 1;
  std::size_t n = 1;
  for (; n < rule.length; ++n) {
    if (i + n >= s.size()) break;
    auto b = static_cast<unsigned char>(s[i + n]);
    Range allowed = n == 1 ? rule.second : Range{0x80, 0xBF};
    if (b < allowed.lo || b > allowed.hi) break;
  }
  complete = n == rule.length;
  return n;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    bool complete = false;
    i += scan(text, i, complete);
    if (!complete) return false;
  }
  return true;
}

std::string to_utf8_lossy(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) {
    bool complete = false;
    std::size_t n = scan(bytes, i, complete);
    if (complete) {
      out.append(bytes.substr(i, n));
    } else {
      out.append("\xEF\xBF\xBD");
    }
    i += n;
  }
  return out;
}

}  // namespace gscope
