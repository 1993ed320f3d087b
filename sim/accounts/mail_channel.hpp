#pragma once
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace gscope::standin {

// The stand-in's outgoing mail. Nothing is mailed: each message is written to standard error,
// where a developer reads it, and, when tests asked for it, kept as the latest message of its
// mailbox so that a test can read the code back.
class mail_channel {
 public:
  // How the channel behaves, switchable by the tests to show the platform's mail failures.
  enum class mode { working, down, failing };

  explicit mail_channel(bool keep_for_tests) : keep_for_tests_(keep_for_tests) {}

  void set_mode(mode m) { mode_ = m; }
  mode current_mode() const { return mode_; }

  // Sends a verification code; false when the channel failed to deliver it.
  bool send_code(std::string_view email, std::string_view subject, std::string_view code);

  // The latest code sent to the address (only kept for tests).
  std::optional<std::string> latest_code(std::string_view email) const;

 private:
  bool keep_for_tests_;
  mode mode_ = mode::working;
  std::map<std::string, std::string> latest_;  // mailbox key → code
};

}  // namespace gscope::standin
