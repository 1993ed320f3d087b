// The minisign reader takes signature text from the downloaded manifest and key text from a
// build setting: any bytes must end in a key, a signature or a SignatureError, never a crash.
// What it reads is then checked against a fixed key, which must refuse it or agree with it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "minisign.hpp"
#include "update_manifest.hpp"

namespace {

// Any key will do: every signature read is checked against something.
const gscope::update::PublicKey& fuzz_key() {
  static const gscope::update::PublicKey key = gscope::update::read_public_key("RWQ" + std::string(53, 'A'));
  return key;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace gscope::update;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  try {
    read_public_key(text);
  } catch (const SignatureError&) {
  }
  try {
    Signature signature = read_signature(text);
    std::string version = signed_version(signature.trusted_comment);
    if (version.find_first_of(" \t") != std::string::npos) std::abort();
    verify(fuzz_key(), signature, text);
  } catch (const SignatureError&) {
  }
  try {
    read_manifest(text, "linux-x86_64", "http://127.0.0.1/update/assistant-cn");
  } catch (const ManifestError&) {
  }
  return 0;
}
