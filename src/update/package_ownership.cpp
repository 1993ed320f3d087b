/*
 * Decides whether updating the program should be left to the system package manager. That is the
 * case when the effective user cannot write the program's folder, or when any `.list` file in the
 * info folder names the program's file. Listed paths are compared by filesystem identity, so a
 * symlink or a different spelling of the same file still matches.
 */
#include "package_ownership.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <string_view>
#include <system_error>

namespace gscope::update {
namespace {

bool same_file(const std::filesystem::path& listed, const std::filesystem::path& program) {
  std::error_code error;
  // A listed path that does not exist sets `error` and counts as a different file.
  return std::filesystem::equivalent(listed, program, error) && !error;
}

// Only the lines ending in the program's file name can name it; the rest are not looked at.
bool list_names(const std::filesystem::path& list, const std::filesystem::path& program) {
  std::ifstream in(list);
  // The "/name" suffix test filters lines cheaply, so the filesystem is queried only for lines
  // that could name the program.
  const std::string tail = "/" + program.filename().string();
  std::string line;
  while (std::getline(in, line)) {
    if (std::string_view(line).ends_with(tail) && same_file(line, program)) return true;
  }
  return false;
}

}  // namespace

bool owned_by_package(const std::filesystem::path& program, const std::filesystem::path& info_folder) {
  std::error_code error;
  // Any iteration error, such as a missing or unreadable folder, ends the loop with the answer
  // "not owned".
  for (std::filesystem::directory_iterator entry(info_folder, error), end; !error && entry != end;
       entry.increment(error)) {
    if (entry->path().extension() == ".list" && list_names(entry->path(), program)) return true;
  }
  return false;
}

bool folder_writable(const std::filesystem::path& program) {
  std::filesystem::path folder = program.parent_path();
  if (folder.empty()) folder = ".";
  // AT_EACCESS checks with the effective user and group ids, not the real ones.
  return faccessat(AT_FDCWD, folder.c_str(), W_OK, AT_EACCESS) == 0;
}

bool left_to_package_manager(const std::filesystem::path& program, const std::filesystem::path& info_folder) {
  // When the folder is not writable, the info folder is never read.
  return !folder_writable(program) || owned_by_package(program, info_folder);
}

std::string package_managed_text() {
  return "本程序由系统的软件包管理器安装，不能在程序内更新；请用软件包管理器升级（例如 sudo apt update && sudo apt upgrade）。";
}

}  // namespace gscope::update
