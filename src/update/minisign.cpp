/*
 * Parses minisign public-key and signature texts into fixed-size structs and checks them with
 * libsodium's Ed25519. Text is split by `lines_of`, Base64 is decoded by `decoded`, and every byte
 * length is checked before `copy_into` copies into an array. `verify` checks the key id, then the
 * signature over the file, either plain or over its BLAKE2b-512 digest, then the global signature
 * over signature and trusted comment. Only after all of these pass does it return the comment,
 * from which `signed_version` reads the version.
 */
#include "minisign.hpp"

#include <sodium.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "base64.hpp"

namespace gscope::update {
namespace {

constexpr std::string_view untrusted_prefix = "untrusted comment:";
// The trailing space is part of the prefix, so the stored trusted comment starts at its first real
// character.
constexpr std::string_view trusted_prefix = "trusted comment: ";
// Far above any real key or signature file; anything longer is not one.
constexpr std::size_t max_file_text = 4096;

// sodium_init may be called repeatedly, so each check calls it rather than relying on startup
// order.
void ensure_sodium() {
  if (sodium_init() < 0) throw SignatureError("签名校验不可用：libsodium 未能启动");
}

// The size limit is checked before any splitting. A final newline adds no empty line, because the
// loop stops when nothing remains. Example: "a\r\nb\n" gives {"a", "b"}.
std::vector<std::string_view> lines_of(std::string_view text) {
  if (text.size() > max_file_text) throw SignatureError("签名或公钥文件过长");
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
    throw SignatureError(std::string(what) + "不是 Base64（" + error->description + "）");
  }
  return std::get<std::string>(std::move(result));
}

// Copies exactly N bytes without checking the view. Every caller cuts a view of length N from
// bytes whose total size was already checked.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& out, std::string_view bytes) {
  std::memcpy(out.data(), bytes.data(), N);
}

}  // namespace

PublicKey read_public_key(std::string_view text) {
  auto lines = lines_of(text);
  // Blank lines are dropped anywhere, then an optional leading untrusted comment; exactly the key
  // line must remain.
  std::erase_if(lines, [](std::string_view line) { return line.empty(); });
  if (!lines.empty() && lines.front().starts_with(untrusted_prefix)) lines.erase(lines.begin());
  if (lines.size() != 1) throw SignatureError("公钥应只有一行密钥");
  std::string bytes = decoded(lines.front(), "公钥");
  // 42 is 2 algorithm bytes, 8 key-id bytes and 32 key bytes, matching the offsets used below.
  if (bytes.size() != 42 || bytes.compare(0, 2, "Ed") != 0) throw SignatureError("公钥不是 Ed25519 minisign 公钥");
  PublicKey key;
  copy_into(key.key_id, std::string_view(bytes).substr(2, 8));
  copy_into(key.key, std::string_view(bytes).substr(10, 32));
  return key;
}

PublicKey read_public_key_setting(std::string_view base64_of_file) {
  // An empty setting is refused before decoding, so it never reaches key parsing.
  if (base64_of_file.empty()) throw SignatureError("本应用未内置更新签名公钥");
  return read_public_key(decoded(base64_of_file, "公钥设置"));
}

Signature read_signature(std::string_view text) {
  auto lines = lines_of(text);
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  if (lines.size() != 4 || !lines[0].starts_with(untrusted_prefix) || !lines[2].starts_with(trusted_prefix)) {
    throw SignatureError("签名不是 minisign 签名文件");
  }
  std::string bytes = decoded(lines[1], "签名");
  // 74 is 2 algorithm bytes, 8 key-id bytes and 64 signature bytes.
  if (bytes.size() != 74) throw SignatureError("签名长度不对");
  Signature signature;
  if (bytes.compare(0, 2, "ED") == 0) {
    signature.algorithm = SignatureAlgorithm::Prehashed;
  } else if (bytes.compare(0, 2, "Ed") == 0) {
    signature.algorithm = SignatureAlgorithm::Legacy;
  } else {
    throw SignatureError("签名算法未知");
  }
  copy_into(signature.key_id, std::string_view(bytes).substr(2, 8));
  copy_into(signature.signature, std::string_view(bytes).substr(10, 64));
  signature.trusted_comment = std::string(lines[2].substr(trusted_prefix.size()));
  std::string global = decoded(lines[3], "可信注释的签名");
  if (global.size() != 64) throw SignatureError("可信注释的签名长度不对");
  copy_into(signature.global_signature, global);
  return signature;
}

void verify_trusted_comment(const PublicKey& key, const Signature& signature) {
  ensure_sodium();
  // The signed message is the 64 signature bytes followed by the comment text, without its prefix.
  std::string global_message(signature.signature.begin(), signature.signature.end());
  global_message += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.global_signature.data(),
                                  reinterpret_cast<const unsigned char*>(global_message.data()), global_message.size(),
                                  key.key.data()) != 0) {
    throw SignatureError("可信注释与其签名不符，已拒绝安装");
  }
}

std::string verify(const PublicKey& key, const Signature& signature, std::string_view file) {
  ensure_sodium();
  // Comparing key ids first reports a signature from another key as such, rather than as a bad
  // signature.
  if (signature.key_id != key.key_id) throw SignatureError("签名来自另一把密钥（密钥 ID 不同），已拒绝安装");
  bool good = false;
  if (signature.algorithm == SignatureAlgorithm::Prehashed) {
    // crypto_generichash_BYTES_MAX is 64 bytes, the BLAKE2b-512 digest, computed unkeyed.
    std::array<std::uint8_t, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), reinterpret_cast<const unsigned char*>(file.data()), file.size(),
                       nullptr, 0);
    good = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) == 0;
  } else {
    good = crypto_sign_verify_detached(signature.signature.data(), reinterpret_cast<const unsigned char*>(file.data()),
                                       file.size(), key.key.data()) == 0;
  }
  if (!good) throw SignatureError("更新包与签名不符，已拒绝安装");
  // The comment is returned only when both the file signature and the global signature hold.
  verify_trusted_comment(key, signature);
  return signature.trusted_comment;
}

std::string signed_version(std::string_view trusted_comment) {
  constexpr std::string_view field = "version:";
  std::size_t at = 0;
  while ((at = trusted_comment.find(field, at)) != std::string_view::npos) {
    // A match counts only at the start of the comment or after a space or tab, so "myversion:2" is
    // skipped and the search goes on. Example: "timestamp:1 file:x version:1.4.2" gives "1.4.2".
    bool starts_field = at == 0 || trusted_comment[at - 1] == ' ' || trusted_comment[at - 1] == '\t';
    at += field.size();
    if (!starts_field) continue;
    std::size_t end = trusted_comment.find_first_of(" \t", at);
    return std::string(trusted_comment.substr(at, end == std::string_view::npos ? end : end - at));
  }
  return "";
}

}  // namespace gscope::update
