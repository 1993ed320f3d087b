// The update manifest published at {update base}/manifest.json:
//   {"version": "0.7.0", "notes": "…", "platforms": {"linux-x86_64": {"url": "…", "signature": "…"}}}
// `url` is absolute (http or https) or relative to the update base; `signature` is the text
// of the package's .minisig file.
#pragma once

#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace gscope::update {

class ManifestError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct UpdatePackage {
  std::string version;
  std::optional<std::string> notes;
  std::string url;        // absolute; empty when the manifest lists no package for the platform
  std::string signature;  // .minisig text
};

// Reads the manifest's entry for `platform`; relative addresses are resolved against `base`.
UpdatePackage read_manifest(std::string_view text, std::string_view platform, std::string_view base);

// Dotted decimal versions compared part by part as numbers; unreadable or missing parts are 0.
int compare_versions(std::string_view a, std::string_view b);

}  // namespace gscope::update
