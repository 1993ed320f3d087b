// Putting a verified update in place of the running program: the new file is written beside
// the old one, flushed, read back and compared, then renamed over it, so that the program's
// path always holds either the whole old program or the whole new one.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace gscope::update {

class InstallError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Throws InstallError, with a text naming the folder, when no new file can be created beside
// `executable`. Creates nothing that outlives the call.
void ensure_folder_writable(const std::filesystem::path& executable);

// Replaces `executable` by `contents`, keeping its permission bits. On any failure the old
// file is left as it was and no new file remains.
void replace_executable(const std::filesystem::path& executable, std::string_view contents);

}  // namespace gscope::update
