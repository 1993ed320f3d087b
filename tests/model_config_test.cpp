// The model configuration reader on its own: what it accepts, what it refuses, and that its
// descriptions never carry a value of the text (a key must not reach an error text).
#include "llm_config.hpp"

#include <gtest/gtest.h>

#include <string>

namespace gscope {
namespace {

TEST(LlmConfigReader, AcceptsWellFormedConfigurations) {
  struct Case {
    std::string text;
    LlmConfig expected;
  };
  const Case cases[] = {
      {R"({"baseUrl":"http://h/v1","model":"m"})", {"http://h/v1", "m", false, "", ""}},
      {R"( {"model":"m","baseUrl":"","enableSearch":true,"platformKey":"p","userKey":"u"} )"
       "\n\t",
       {"", "m", true, "p", "u"}},
      // Keys it does not know are passed over, whatever they hold.
      {R"({"baseUrl":"b","model":"m","extra":{"model":1,"nested":[null,{"a":[]}]},"n":3.5,"t":null})",
       {"b", "m", false, "", ""}},
      {R"({"baseUrl":"b","model":"模型","userKey":"\u5bc6\u94a5"})", {"b", "模型", false, "", "密钥"}},
  };
  for (const Case& c : cases) {
    auto read = read_llm_config(c.text);
    // The streamed message is built only when the assertion fails, so get<LlmConfigError> then
    // reads the alternative actually held.
    ASSERT_TRUE(std::holds_alternative<LlmConfig>(read))
        << c.text << ": " << std::get<LlmConfigError>(read).description;
    const auto& config = std::get<LlmConfig>(read);
    EXPECT_EQ(config.base_url, c.expected.base_url) << c.text;
    EXPECT_EQ(config.model, c.expected.model) << c.text;
    EXPECT_EQ(config.enable_search, c.expected.enable_search) << c.text;
    EXPECT_EQ(config.platform_key, c.expected.platform_key) << c.text;
    EXPECT_EQ(config.user_key, c.expected.user_key) << c.text;
  }
}

// Only a substring of each description is checked, so the reader may add position details around
// the fixed wording.
TEST(LlmConfigReader, RefusesWhatIsNotExactlyOneConfiguration) {
  struct Case {
    std::string text;
    std::string description_part;
  };
  // Duplicates are refused even for unknown keys such as note. Columns count from 1: in the
  // trailing-x case, the closing brace is character 27, a space is 28 and the x is 29.
  const Case cases[] = {
      {R"({"baseUrl":"b"})", "missing field `model`"},
      {R"({"model":"m"})", "missing field `baseUrl`"},
      {R"({"baseUrl":"b","model":"m","model":"n"})", "duplicate field `model`"},
      {R"({"baseUrl":"b","model":"m","note":1,"note":2})", "duplicate field `note`"},
      {R"({"baseUrl":"b","model":7})", "invalid type: a number, expected a string for field `model`"},
      {R"({"baseUrl":"b","model":"m","enableSearch":"yes"})",
       "invalid type: a string, expected a boolean for field `enableSearch`"},
      {R"({"baseUrl":"b","model":"m","userKey":null})", "invalid type: null, expected a string for field `userKey`"},
      {R"({"baseUrl":["b"],"model":"m"})", "invalid type: an array, expected a string for field `baseUrl`"},
      {R"({"baseUrl":"b","model":"m"} x)", "column 29: trailing characters after the configuration object"},
      {R"({"baseUrl":"b","model":"m"}{})", "trailing characters"},
      {R"({"baseUrl":"b","model":"m"} "sk-SECRET)", "trailing characters"},
      {R"(["baseUrl","model"])", "expected a JSON object"},
      {R"("text")", "expected a JSON object"},
      {"", "unexpected end of input"},
      {"not json {", "syntax error"},
  };
  for (const Case& c : cases) {
    auto read = read_llm_config(c.text);
    ASSERT_TRUE(std::holds_alternative<LlmConfigError>(read)) << c.text;
    EXPECT_NE(std::get<LlmConfigError>(read).description.find(c.description_part), std::string::npos)
        << c.text << ": " << std::get<LlmConfigError>(read).description;
  }
}

// Each text puts SECRET inside a userKey value that is broken by a raw newline, a bad \q escape,
// an unclosed string, missing quotes, or a 0xff byte that is not UTF-8. The description must be
// non-empty yet never contain that word.
TEST(LlmConfigReader, DescriptionsNeverQuoteTheText) {
  // Each breaks inside or right after a key's value, where a reader would quote what it read.
  const std::string texts[] = {
      "{\"baseUrl\":\"b\",\"model\":\"m\",\"userKey\":\"sk-SECRETKEY\n\"}",
      R"({"baseUrl":"b","model":"m","userKey":"sk-SECRETKEY\q"})",
      R"({"baseUrl":"b","model":"m","userKey":"sk-SECRETKEY)",
      R"({"baseUrl":"b","model":"m","userKey":sk-SECRETKEY})",
      "{\"baseUrl\":\"b\",\"model\":\"m\",\"userKey\":\"sk-SECRETKEY\xff\"}",
  };
  for (const std::string& text : texts) {
    auto read = read_llm_config(text);
    ASSERT_TRUE(std::holds_alternative<LlmConfigError>(read)) << text;
    const std::string& description = std::get<LlmConfigError>(read).description;
    EXPECT_EQ(description.find("SECRET"), std::string::npos) << description;
    EXPECT_FALSE(description.empty());
  }
}

}  // namespace
}  // namespace gscope
