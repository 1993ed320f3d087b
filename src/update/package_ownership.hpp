// Whether the program is the system package manager's to update. A program installed from a
// Debian package is listed in dpkg's database; replacing its file here would leave that record
// wrong, and the next upgrade of the package would put the packaged program back anyway. A
// program in a folder this user cannot write to is left alone for the same reason: whoever
// put it there updates it. Both questions are answered without writing anything.
#pragma once

#include <filesystem>
#include <string>

namespace gscope::update {

// dpkg's per-package file lists ({package}.list, one installed path a line).
inline const std::filesystem::path dpkg_info_folder = "/var/lib/dpkg/info";

// True when a file list in `info_folder` names `program`, also through another path to the
// same file (on a merged /usr, /bin/x is /usr/bin/x).
bool owned_by_package(const std::filesystem::path& program, const std::filesystem::path& info_folder);

// True when this process may create files beside `program` (its effective ids, as the kernel
// would judge a write).
bool folder_writable(const std::filesystem::path& program);

// The updater does not replace the program: a package owns it, or its folder is not writable.
bool left_to_package_manager(const std::filesystem::path& program, const std::filesystem::path& info_folder);

// Why an install of a packaged program is refused.
std::string package_managed_text();

}  // namespace gscope::update
