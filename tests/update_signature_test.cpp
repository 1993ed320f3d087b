// The minisign reader and check against signatures Debian's minisign makes at test time:
// both algorithms pass, and every way a signature can fail to cover the file, the key or the
// trusted comment is refused.
#include <gtest/gtest.h>

#include "base64.hpp"
#include "minisign.hpp"
#include "support/signing_keys.hpp"
#include "update_source.hpp"

namespace gscope::update {
namespace {

using test::signing_key;
using test::temp_folder;
using test::write_text;

class SignatureTest : public ::testing::Test {
 protected:
  // Both keys live in the temporary folder. file_ holds contents_, so verify can be given exactly
  // the bytes that were signed.
  SignatureTest() : key_(folder_.path() / "key"), other_(folder_.path() / "other") {
    file_ = folder_.path() / "package";
    write_text(file_, contents_);
  }

  temp_folder folder_;
  signing_key key_;
  signing_key other_;
  std::filesystem::path file_;
  // The explicit length 19 covers the two joined literals, 1 plus 18 characters; 5000 'x' follow
  // them.
  std::string contents_ = std::string(
                              "\x7f"
                              "ELF package bytes\n",
                              19) +
                          std::string(5000, 'x');
};

TEST_F(SignatureTest, BothAlgorithmsVerifyAndTheTrustedCommentNamesTheVersion) {
  // read_public_key_setting takes the base64 of the whole key file, the same form that
  // config.public_key uses in the updater tests.
  PublicKey key = read_public_key_setting(base64_encode(key_.public_text()));
  // legacy selects the signing algorithm. verify returns the trusted comment, and signed_version
  // takes the version field from it.
  for (bool legacy : {false, true}) {
    Signature signature = read_signature(key_.sign(file_, "timestamp:1 version:0.7.0", legacy));
    EXPECT_EQ(signature.algorithm, legacy ? SignatureAlgorithm::Legacy : SignatureAlgorithm::Prehashed);
    EXPECT_EQ(verify(key, signature, contents_), "timestamp:1 version:0.7.0");
    EXPECT_EQ(signed_version(signature.trusted_comment), "0.7.0");
  }
}

TEST_F(SignatureTest, RefusesWhatTheSignatureDoesNotCover) {
  PublicKey key = read_public_key(key_.public_text());
  std::string good = key_.sign(file_, "version:0.7.0");
  std::string edited_comment = good;
  // "version:0.7.0" is 13 characters and is replaced by text of the same length, so only the
  // signed comment differs.
  edited_comment.replace(edited_comment.find("version:0.7.0"), 13, "version:0.7.1");
  std::string altered = contents_;
  // Flipping the lowest bit of the middle byte is enough for the file to stop matching.
  altered[altered.size() / 2] ^= 1;
  // The last case shows that the good signature must also refuse an empty file.
  struct Case {
    const char* name;
    std::string signature;
    std::string file;
    const char* refusal;
  } cases[] = {
      {"altered file", good, altered, "更新包与签名不符"},
      {"another key", other_.sign(file_, "version:0.7.0"), contents_, "密钥 ID 不同"},
      {"edited trusted comment", edited_comment, contents_, "可信注释与其签名不符"},
      {"empty file", good, "", "更新包与签名不符"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      verify(key, read_signature(c.signature), c.file);
      ADD_FAILURE() << "accepted";
    } catch (const SignatureError& error) {
      EXPECT_NE(std::string(error.what()).find(c.refusal), std::string::npos) << error.what();
    }
  }
}

TEST(MinisignReader, RefusesMalformedKeysAndSignatures) {
  const std::string key_line = "RWQ" + std::string(53, 'A');  // 42 bytes, "Ed" algorithm
  EXPECT_NO_THROW(read_public_key("untrusted comment: k\n" + key_line + "\n"));
  // Refused: no text, a comment without a key, two key lines, text that is not base64, a key of 3
  // bytes, and 5000 characters without a comment line.
  const std::vector<std::string> bad_keys = {"",
                                             "untrusted comment: k\n",
                                             "untrusted comment: k\n" + key_line + "\n" + key_line,
                                             "untrusted comment: k\nnot base64!\n",
                                             "untrusted comment: k\nRWQA\n",
                                             std::string(5000, 'A')};
  for (const std::string& text : bad_keys) {
    EXPECT_THROW(read_public_key(text), SignatureError) << text.substr(0, 60);
  }
  EXPECT_THROW(read_public_key_setting(""), SignatureError);
  // A signature line of 74 bytes ("ED" followed by 72) and a global signature of 64 bytes are the
  // sizes accepted here.
  const std::string sig_line = base64_encode("ED" + std::string(72, '\1'));
  const std::string global = base64_encode(std::string(64, '\2'));
  EXPECT_NO_THROW(read_signature("untrusted comment: s\n" + sig_line + "\ntrusted comment: t\n" + global + "\n"));
  // Each bad text changes one thing from the good one: no global signature, an unknown "XX" tag, a
  // signature one byte short, a trusted comment line without its label, or a global signature one
  // byte short.
  const std::vector<std::string> bad_signatures = {
      "untrusted comment: s\n" + sig_line + "\ntrusted comment: t\n",  // no global signature
      "untrusted comment: s\n" + base64_encode("XX" + std::string(72, '\1')) + "\ntrusted comment: t\n" + global,
      "untrusted comment: s\n" + base64_encode("ED" + std::string(71, '\1')) + "\ntrusted comment: t\n" + global,
      "untrusted comment: s\n" + sig_line + "\nnot trusted: t\n" + global,
      "untrusted comment: s\n" + sig_line + "\ntrusted comment: t\n" + base64_encode(std::string(63, '\2')),
  };
  for (const std::string& text : bad_signatures) {
    EXPECT_THROW(read_signature(text), SignatureError) << text;
  }
}

TEST(MinisignReader, SignedVersionIsAFieldOfTheTrustedComment) {
  // Fields may be separated by tabs or spaces and followed by more text. "subversion:" must not be
  // read as the field, and a comment without the field gives "".
  struct Case {
    const char* comment;
    const char* version;
  } cases[] = {
      {"timestamp:1700000000\tfile:GOALSCOPE-CN\tversion:0.7.0", "0.7.0"},
      {"version:1.2.3 notes", "1.2.3"},
      {"subversion:9.9 version:0.7.0", "0.7.0"},
      {"timestamp:1700000000 file:GOALSCOPE-CN", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(signed_version(c.comment), c.version) << c.comment;
}

TEST(UpdateSource, TheUpdateBaseFollowsTheApiServersRoot) {
  // The trailing slash of builtin is dropped in every fallback.
  const char* builtin = "http://api.example/update/assistant-cn/";
  // The base keeps the API address's scheme, host and port and replaces its path with
  // /update/assistant-cn. An address without a scheme or a host falls back to builtin.
  struct Case {
    const char* api;
    const char* base;
  } cases[] = {
      {"http://127.0.0.1:8080/api/predictx", "http://127.0.0.1:8080/update/assistant-cn"},
      {"https://h.example/api/predictx/", "https://h.example/update/assistant-cn"},
      {"http://127.0.0.1:9", "http://127.0.0.1:9/update/assistant-cn"},
      {"no-scheme/api", "http://api.example/update/assistant-cn"},
      {"", "http://api.example/update/assistant-cn"},
      {"http://", "http://api.example/update/assistant-cn"},
  };
  for (const Case& c : cases) EXPECT_EQ(update_base_for(c.api, builtin), c.base) << c.api;
}

}  // namespace
}  // namespace gscope::update
