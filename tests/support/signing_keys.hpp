#pragma once
// Minisign key pairs made at test time with Debian's minisign (no key is committed), and
// signatures made with them, for the updater tests.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace gscope::test {

inline std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

inline void write_text(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

inline void run_or_throw(const std::string& command) {
  if (std::system(command.c_str()) != 0) throw std::runtime_error("failed: " + command);
}

// A temporary folder, removed with everything in it at the end.
class temp_folder {
 public:
  temp_folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "gscope-update-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    path_ = pattern;
  }
  ~temp_folder() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  temp_folder(const temp_folder&) = delete;
  temp_folder& operator=(const temp_folder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

class signing_key {
 public:
  explicit signing_key(const std::filesystem::path& folder) : folder_(folder) {
    std::filesystem::create_directories(folder_);
    run_or_throw("minisign -G -W -p '" + public_file().string() + "' -s '" + secret_file().string() +
                 "' >/dev/null 2>&1");
  }
  std::filesystem::path public_file() const { return folder_ / "minisign.pub"; }
  std::filesystem::path secret_file() const { return folder_ / "minisign.key"; }
  std::string public_text() const { return read_text(public_file()); }

  // The .minisig text for `file` with `trusted_comment`; legacy signs the file itself.
  std::string sign(const std::filesystem::path& file, const std::string& trusted_comment, bool legacy = false) const {
    std::filesystem::path signature = file.string() + ".minisig";
    std::filesystem::remove(signature);
    run_or_throw(std::string("minisign -S ") + (legacy ? "-l " : "") + "-s '" + secret_file().string() + "' -m '" +
                 file.string() + "' -x '" + signature.string() + "' -t '" + trusted_comment + "' >/dev/null 2>&1");
    return read_text(signature);
  }

 private:
  std::filesystem::path folder_;
};

}  // namespace gscope::test
