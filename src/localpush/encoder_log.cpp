#include "encoder_log.hpp"

#include <array>
#include <regex>

namespace gscope::localpush {
namespace {

constexpr std::size_t max_line = 1024;

// Lines that only repeat that something failed; a line before them says what.
constexpr std::array generic_endings = {
    std::string_view("Input/output error"),
    std::string_view("Conversion failed!"),
    std::string_view("Error opening output files: Input/output error"),
    std::string_view("Exiting normally, received signal 15."),
};

bool is_generic(std::string_view line) {
  if (line.find("Cannot open connection") != std::string_view::npos) return true;
  for (std::string_view ending : generic_endings) {
    if (line.ends_with(ending)) return true;
  }
  return false;
}

// A progress line: key=value with a lower-case key, as `-progress` writes them.
bool is_progress(std::string_view line) {
  std::size_t equals = line.find('=');
  if (equals == std::string_view::npos || equals == 0) return false;
  for (char c : line.substr(0, equals)) {
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_')) return false;
  }
  return true;
}

// "[tcp @ 0x55d0c3a0] Connection…" loses its component tag: it means nothing to a user.
std::string_view without_tag(std::string_view line) {
  if (line.starts_with('[')) {
    std::size_t end = line.find("] ");
    if (end != std::string_view::npos) line.remove_prefix(end + 2);
  }
  return line;
}

}  // namespace

std::string redact_addresses(std::string_view line) {
  static const std::regex address(R"(([A-Za-z][A-Za-z0-9+.-]*://[^/?\s]+)[/?][^\s]*?(?=:\s|:$|\s|$))");
  return std::regex_replace(std::string(line), address, "$1/…");
}

void EncoderLog::feed(std::string_view chunk) {
  std::lock_guard lock(mutex_);
  for (char c : chunk) {
    if (c == '\n' || c == '\r') {
      take_line(partial_);
      partial_.clear();
    } else if (partial_.size() < max_line) {
      partial_.push_back(c);
    }
  }
}

void EncoderLog::take_line(std::string_view line) {
  while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
  if (line.empty()) return;
  if (is_progress(line)) {
    if (line.starts_with("frame=")) {
      std::string_view count = line.substr(6);
      while (count.starts_with(' ')) count.remove_prefix(1);
      if (!count.empty() && count != "0" && count[0] >= '0' && count[0] <= '9') publishing_ = true;
    }
    return;
  }
  const bool generic = is_generic(line);
  // A generic line never hides a telling one that came before it.
  if (generic && !reason_is_generic_) return;
  reason_ = redact_addresses(without_tag(line));
  reason_is_generic_ = generic;
}

bool EncoderLog::publishing() const {
  std::lock_guard lock(mutex_);
  return publishing_;
}

std::string EncoderLog::reason() const {
  std::lock_guard lock(mutex_);
  return reason_;
}

}  // namespace gscope::localpush
