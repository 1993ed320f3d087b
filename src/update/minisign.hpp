// Reading and checking minisign keys and signatures. An update is installed only when its
// signature was made by the one key built into the application, over the very bytes that
// were downloaded, and its trusted comment (which names the version) is signed as well.
#pragma once

#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gscope::update {

// Every refusal of a key, a signature or a file, with the reason in its text.
class SignatureError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

using KeyId = std::array<std::uint8_t, 8>;

struct PublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

enum class SignatureAlgorithm {
  Legacy,     // "Ed": Ed25519 over the file itself
  Prehashed,  // "ED": Ed25519 over the BLAKE2b-512 digest of the file
};

struct Signature {
  SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;                      // the text after "trusted comment: "
  std::array<std::uint8_t, 64> global_signature{};  // over signature + trusted comment
};

// The two-line public-key file ("untrusted comment: …" then the key line), or only its key line.
PublicKey read_public_key(std::string_view text);
// The build setting's form: the Base64 text of that two-line file.
PublicKey read_public_key_setting(std::string_view base64_of_file);
// The four-line .minisig file.
Signature read_signature(std::string_view text);

// Checks that the trusted comment is the one signed with `key` (needs no file).
void verify_trusted_comment(const PublicKey& key, const Signature& signature);

// Checks `signature` over `file` with `key`; returns the trusted comment. Throws
// SignatureError on a key id that is not the key's, a file or a trusted comment that the
// signatures do not cover.
std::string verify(const PublicKey& key, const Signature& signature, std::string_view file);

// The version the trusted comment names ("version:X" among its fields), or "" when none.
std::string signed_version(std::string_view trusted_comment);

}  // namespace gscope::update
