#include "minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base64.hpp"

namespace gscope::update {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
constexpr std::string_view trusted_prefix = "trusted comment: ";
// Far above any real key or signature file; anything longer is not one.
constexpr std::size_t max_file_text = 4096;

void ensure_sodium() {
  if (sodium_init() < 0) throw SignatureError("signature check unavailable: libsodium did not start");
}

std::vector<std::string_view> lines_of(std::string_view text) {
  if (text.size() > max_file_text) throw SignatureError("signature or key file too long");
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return lines;
}

std::string decoded(std::string_view text, std::string_view what) {
  auto result = base64_decode(text);
  if (auto* error = std::get_if<Base64Error>(&result)) {
    throw SignatureError(std::string(what) + " is not Base64: " + error->description);
  }
  return std::get<std::string>(std::move(result));
}

template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

}  // namespace

PublicKey read_public_key(std::string_view text) {
  auto lines = lines_of(text);
  std::erase_if(lines, [](std::string_view line) { return line.empty(); });
  if (!lines.empty() && lines.front().starts_with(untrusted_prefix)) lines.erase(lines.begin());
  if (lines.size() != 1) throw SignatureError("public key: expected one key line");
  std::string bytes = decoded(lines.front(), "public key");
  if (bytes.size() != 42 || bytes.compare(0, 2, "Ed") != 0)
    throw SignatureError("public key: not an Ed25519 minisign key");
  PublicKey key;
  copy_into(key.key_id, std::string_view(bytes).substr(2, 8));
  copy_into(key.key, std::string_view(bytes).substr(10, 32));
  return key;
}

PublicKey read_public_key_setting(std::string_view base64_of_file) {
  if (base64_of_file.empty()) throw SignatureError("no update signing key is built into this application");
  return read_public_key(decoded(base64_of_file, "public key setting"));
}

Signature read_signature(std::string_view text) {
  auto lines = lines_of(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
    throw SignatureError("signature: not a minisign signature file");
  }
  std::string bytes = decoded(lines[1], "signature");
  if (bytes.size() != 74) throw SignatureError("signature: wrong length");
  Signature signature;
  if (bytes.compare(0, 2, "ED") == 0) {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else if (bytes.compare(0, 2, "Ed") == 0) {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else {
    throw SignatureError("signature: unknown algorithm");
  }
  copy_into(signature.key_id, std::string_view(bytes).substr(2, 8));
  copy_into(signature.signature, std::string_view(bytes).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::string global = decoded(lines[3], "trusted comment signature");
  if (global.size() != 64) throw SignatureError("trusted comment signature: wrong length");
  copy_into(signature.global_signature, global);
  return signature;
}

void verify_trusted_comment(const PublicKey& key, const Signature& signature) {
  ensure_sodium();
  std::string global_message(signature.signature.begin(), signature.signature.end());
  global_message += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0) {
    throw SignatureError("signature: the trusted comment does not match its signature");
  }
}

std::string verify(const PublicKey& key, const Signature& signature, std::string_view file) {
  ensure_sodium();
  if (signature.key_id != key.key_id) throw SignatureError("signature: made by another key (key id differs)");
  bool good = false;
  if (signature.algorithm == SignatureAlgorithm::Prehashed) {
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                       nullptr, 0);
    good = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) == 0;
  } else {
    good = crypto_sign_verify_detached(signature.signature.data(), reinterpret_cast<const unsigned char*>(file.data()),
                                       file.size(), key.key.data()) == 0;
  }
  if (!good) throw SignatureError("signature: the file does not match its signature");
  verify_trusted_comment(key, signature);
  return signature.trusted_comment;
}

std::string signed_version(std::string_view trusted_comment) {
  constexpr std::string_view field = "version:";
  std::size_t at = 0;
  while ((at = trusted_comment.find(field, at)) != std::string_view::npos) {
    bool starts_field = at == 0 || trusted_comment[at - 1] == ' ' || trusted_comment[at - 1] == '\t';
    at += field.size();
    if (!starts_field) continue;
    std::size_t end = trusted_comment.find_first_of(" \t", at);
    return std::string(trusted_comment.substr(at, end == std::string_view::npos ? end : end - at));
  }
  return "";
}

}  // namespace gscope::update
