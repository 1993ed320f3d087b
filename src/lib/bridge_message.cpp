#include "bridge_message.hpp"

#include <optional>

namespace gscope {
namespace {

std::string serialise(const json& value) {
  // Handlers may pass on bytes from outside; never let a bad sequence abort a reply.
  return value.dump(-1, ' ', false, json::error_handler_t::replace);
}

bool is_usable_id(const json& id) { return id.is_number_integer() || id.is_string(); }

// A first pass over the text that builds nothing: it refuses nesting deeper than
// max_bridge_nesting before any value exists to be copied or destroyed recursively, and it
// keeps the top-level `id` it meets on the way, so that a message which fails further on
// is still answered under its id.
class MessageScan final : public nlohmann::json_sax<json> {
 public:
  enum class Verdict { Readable, NotJson, TooDeep };

  static MessageScan of(std::string_view text) {
    MessageScan scan;
    bool complete = json::sax_parse(text, &scan);
    if (!complete && scan.verdict_ == Verdict::Readable) scan.verdict_ = Verdict::NotJson;
    return scan;
  }

  Verdict verdict() const { return verdict_; }
  // The id as read, or the raw text of one that is no integer or text, or unreadable.
  const json& id() const { return id_; }

  bool null() override { return value(json()); }
  bool boolean(bool value) override { return this->value(value); }
  bool number_integer(number_integer_t value) override { return this->value(value); }
  bool number_unsigned(number_unsigned_t value) override { return this->value(value); }
  bool number_float(number_float_t, const string_t& raw) override { return value(raw); }
  bool string(string_t& value) override { return this->value(value); }
  bool binary(binary_t&) override { return value(json()); }
  bool start_object(std::size_t) override { return open(); }
  bool key(string_t& name) override {
    reading_id_ = depth_ == 1 && name == "id" && id_.is_null();
    return true;
  }
  bool end_object() override { return close(); }
  bool start_array(std::size_t) override { return open(); }
  bool end_array() override { return close(); }
  bool parse_error(std::size_t, const std::string& last_token, const nlohmann::detail::exception&) override {
    // An id the reader refuses (1e400 overflows) is answered under its raw text.
    if (reading_id_) id_ = last_token;
    return false;
  }

 private:
  bool open() {
    reading_id_ = false;
    if (++depth_ <= max_bridge_nesting) return true;
    verdict_ = Verdict::TooDeep;
    return false;
  }
  bool close() {
    --depth_;
    return true;
  }
  bool value(json read) {
    if (reading_id_) id_ = std::move(read);
    reading_id_ = false;
    return true;
  }

  Verdict verdict_ = Verdict::Readable;
  std::size_t depth_ = 0;
  bool reading_id_ = false;
  json id_;
};

json id_for_refusal(const MessageScan& scan) { return is_usable_id(scan.id()) ? scan.id() : json(); }

}  // namespace

BridgeMessage read_bridge_message(std::string_view text) {
  if (text.size() > max_bridge_message_bytes) {
    return MalformedMessage{nullptr, "bridge message too large: " + std::to_string(text.size()) + " bytes"};
  }
  MessageScan scan = MessageScan::of(text);
  if (scan.verdict() == MessageScan::Verdict::TooDeep) {
    return MalformedMessage{id_for_refusal(scan), "malformed bridge message: nested deeper than " +
                                                      std::to_string(max_bridge_nesting) + " levels"};
  }
  if (scan.verdict() == MessageScan::Verdict::NotJson) {
    return MalformedMessage{id_for_refusal(scan), "malformed bridge message: not JSON"};
  }
  json message = json::parse(text, nullptr, false);
  if (message.is_discarded()) return MalformedMessage{nullptr, "malformed bridge message: not JSON"};
  if (!message.is_object()) return MalformedMessage{nullptr, "malformed bridge message: not an object"};

  json id = message.value("id", json());
  if (!is_usable_id(id)) return MalformedMessage{id_for_refusal(scan), "malformed bridge message: missing id"};

  json args = message.value("args", json::object());
  if (!args.is_object()) return MalformedMessage{id, "malformed bridge message: args must be an object"};

  auto command = message.find("cmd");
  if (command != message.end() && command->is_string()) {
    return CommandCall{id, command->get<std::string>(), std::move(args)};
  }
  auto operation = message.find("shell");
  if (operation != message.end() && operation->is_string()) {
    return ShellCall{id, operation->get<std::string>(), std::move(args)};
  }
  return MalformedMessage{id, "malformed bridge message: neither cmd nor shell"};
}

std::string reply_text(const json& id, const CommandOutcome& outcome) {
  json reply{{"id", id}, {"ok", outcome.ok}};
  if (outcome.ok) {
    reply["value"] = outcome.value;
  } else {
    reply["error"] = outcome.error;
  }
  return serialise(reply);
}

std::string event_text(std::string_view event, const json& payload) {
  return serialise(json{{"event", event}, {"payload", payload}});
}

bool is_frame_event_text(std::string_view text) {
  // event_text writes the name first.
  return text.starts_with(R"({"event":"capture://frame",)");
}

}  // namespace gscope
