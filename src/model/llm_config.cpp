#include "llm_config.hpp"

#include <algorithm>
#include <array>
#include <optional>
#include <set>

#include <nlohmann/json.hpp>

namespace gscope {
namespace {

using Json = nlohmann::json;

enum class Field { BaseUrl, Model, EnableSearch, PlatformKey, UserKey, Other };

struct FieldName {
  std::string_view key;
  Field field;
};

constexpr std::array<FieldName, 5> known_fields{{
    {"baseUrl", Field::BaseUrl},
    {"model", Field::Model},
    {"enableSearch", Field::EnableSearch},
    {"platformKey", Field::PlatformKey},
    {"userKey", Field::UserKey},
}};

Field field_of(std::string_view key) {
  for (const FieldName& f : known_fields)
    if (f.key == key) return f.field;
  return Field::Other;
}

// Reads the events of one parse and stops at the first fault. Values under unknown keys are
// walked over (their depth counted) without being kept; values under known keys are checked
// for their kind. No value of the text is ever copied into a description.
class ConfigReader final : public nlohmann::json_sax<Json> {
 public:
  std::optional<std::string> fault;
  LlmConfig config;
  bool has_base_url = false;
  bool has_model = false;

  bool null() override { return scalar("null"); }
  bool boolean(bool value) override {
    if (depth_ == 1 && current_ == Field::EnableSearch) {
      config.enable_search = value;
      return true;
    }
    return scalar("a boolean");
  }
  bool number_integer(number_integer_t) override { return scalar("a number"); }
  bool number_unsigned(number_unsigned_t) override { return scalar("a number"); }
  bool number_float(number_float_t, const string_t&) override { return scalar("a number"); }
  bool binary(binary_t&) override { return scalar("binary data"); }

  bool string(string_t& value) override {
    if (depth_ == 1) {
      switch (current_) {
        case Field::BaseUrl:
          config.base_url = std::move(value);
          has_base_url = true;
          return true;
        case Field::Model:
          config.model = std::move(value);
          has_model = true;
          return true;
        case Field::PlatformKey:
          config.platform_key = std::move(value);
          return true;
        case Field::UserKey:
          config.user_key = std::move(value);
          return true;
        case Field::EnableSearch:
        case Field::Other:
          break;
      }
    }
    return scalar("a string");
  }

  bool start_object(std::size_t) override { return open("an object"); }
  bool start_array(std::size_t) override { return open("an array"); }
  bool end_object() override { return close(); }
  bool end_array() override { return close(); }

  bool key(string_t& name) override {
    if (depth_ != 1) return true;
    if (!seen_.insert(name).second) return fail("duplicate field `" + name + "`");
    current_ = field_of(name);
    current_name_ = name;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception& error) override {
    // The reader's own words carry the position; its "last read" excerpt could hold part of
    // a key, so it is left out.
    std::string text = error.what();
    if (auto cut = text.find("; last read:"); cut != std::string::npos) text.erase(cut);
    if (text.starts_with("[json.exception.")) text.erase(0, text.find("] ") + 2);
    if (finished_) {
      // Whatever the lexer made of it, text after the object is the fault.
      text.erase(std::min(text.size(), text.find(": syntax error")));
      text += ": trailing characters after the configuration object";
    }
    return fail(text);
  }

 private:
  int depth_ = 0;
  bool finished_ = false;  // the top-level object has closed
  Field current_ = Field::Other;
  std::string current_name_;
  std::set<std::string> seen_;

  bool fail(std::string description) {
    if (!fault) fault = std::move(description);
    return false;
  }

  std::string_view expected_kind() const { return current_ == Field::EnableSearch ? "a boolean" : "a string"; }

  // A value that is not a container: wrong for the top level and for a known field it does
  // not suit; any value is fine inside ignored keys.
  bool scalar(std::string_view kind) {
    if (depth_ == 0) return fail("invalid type: " + std::string(kind) + ", expected a JSON object");
    if (depth_ == 1 && current_ != Field::Other) return wrong_type(kind);
    return true;
  }

  bool open(std::string_view kind) {
    if (depth_ == 0 && kind != "an object")
      return fail("invalid type: " + std::string(kind) + ", expected a JSON object");
    if (depth_ == 1 && current_ != Field::Other) return wrong_type(kind);
    ++depth_;
    return true;
  }

  bool close() {
    finished_ = --depth_ == 0;
    return true;
  }

  bool wrong_type(std::string_view kind) {
    return fail("invalid type: " + std::string(kind) + ", expected " + std::string(expected_kind()) + " for field `" +
                current_name_ + "`");
  }
};

}  // namespace

std::variant<LlmConfig, LlmConfigError> read_llm_config(std::string_view text) {
  ConfigReader reader;
  bool parsed = Json::sax_parse(text, &reader, Json::input_format_t::json, /*strict=*/true, /*ignore_comments=*/false);
  if (!parsed || reader.fault) {
    return LlmConfigError{reader.fault.value_or("the configuration could not be read")};
  }
  if (!reader.has_base_url) return LlmConfigError{"missing field `baseUrl`"};
  if (!reader.has_model) return LlmConfigError{"missing field `model`"};
  return std::move(reader.config);
}

}  // namespace gscope
