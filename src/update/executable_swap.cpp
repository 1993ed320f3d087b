/*
 * Installs new program bytes by writing them to a temporary file beside the program and then
 * renaming that file over it. NewFile owns the temporary file and deletes it on destruction unless
 * `keep()` was called. `replace_executable` runs stat, create, chmod, write, fsync, read-back
 * compare and rename in that order, and only then keeps the file and syncs the folder.
 * `ensure_folder_writable` reuses the same creation as a probe.
 */
#include "executable_swap.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "unique_fd.hpp"

namespace gscope::update {
namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string reason() { return std::strerror(errno); }

// A bare file name has an empty parent path; "." sends the temporary file and the folder sync to
// the current directory.
std::filesystem::path folder_of(const std::filesystem::path& executable) {
  auto folder = executable.parent_path();
  return folder.empty() ? std::filesystem::path(".") : folder;
}

std::string unwritable_text(const std::filesystem::path& folder, const std::string& why) {
  return "无法写入程序所在的文件夹 " + folder.string() + "（" + why +
         "），无法安装更新。请把应用放到可写的文件夹后重试，或手动下载安装。";
}

// A fresh file beside the program, removed again unless kept.
class NewFile {
 public:
  explicit NewFile(const std::filesystem::path& executable) {
    // mkstemp rewrites the XXXXXX in place, which is why it is given `path_`'s own buffer.
    // Example: /opt/app/gscope becomes /opt/app/.gscope.update-Ab12Cd.
    path_ = (folder_of(executable) / ("." + executable.filename().string() + ".update-XXXXXX")).string();
    int fd = mkstemp(path_.data());
    if (fd < 0) throw InstallError(unwritable_text(folder_of(executable), reason()));
    fd_.reset(fd);
  }
  // This also runs when a later step throws, so a failed install leaves no temporary file behind.
  ~NewFile() {
    if (!kept_) unlink(path_.c_str());
  }
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;

  int fd() const { return fd_.get(); }
  const std::string& path() const { return path_; }
  void keep() { kept_ = true; }

 private:
  std::string path_;
  UniqueFd fd_;
  bool kept_ = false;
};

void write_all(int fd, std::string_view contents) {
  while (!contents.empty()) {
    ssize_t written = write(fd, contents.data(), contents.size());
    // EINTR is retried. A return of 0 is treated as a failure, so the loop cannot spin forever.
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) throw InstallError("安装失败：写入新程序出错（" + reason() + "）");
    contents.remove_prefix(static_cast<std::size_t>(written));
  }
}

// What reached the disk is what was verified.
void check_written(int fd, std::string_view contents) {
  // The file is compared in chunks of at most 1 MiB. pread takes an explicit offset, so the
  // descriptor's position left by the writes does not matter.
  std::string block(1 << 20, '\0');
  off_t offset = 0;
  while (static_cast<std::size_t>(offset) < contents.size()) {
    ssize_t got = pread(fd, block.data(), block.size(), offset);
    if (got < 0 && errno == EINTR) continue;
    // A return of 0 before `contents.size()` bytes were read means the file is shorter than what
    // was written.
    if (got <= 0)
      throw InstallError("安装失败：读回新程序出错（" + (got < 0 ? reason() : std::string("文件不完整")) + "）");
    if (contents.compare(static_cast<std::size_t>(offset), static_cast<std::size_t>(got), block.data(),
                         static_cast<std::size_t>(got)) != 0) {
      throw InstallError("安装失败：写入的文件与校验过的更新包不一致");
    }
    offset += got;
  }
}

// Syncing the folder makes the rename itself durable. If the folder cannot be opened, the sync is
// skipped, because the rename has already happened.
void sync_folder(const std::filesystem::path& folder) {
  UniqueFd fd(open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd.get() >= 0) fsync(fd.get());
}

}  // namespace

// The probe is destroyed at the end of the statement, which removes its file at once.
void ensure_folder_writable(const std::filesystem::path& executable) { NewFile probe(executable); }

void replace_executable(const std::filesystem::path& executable, std::string_view contents) {
  // The stat runs first, so a missing program fails before any temporary file exists.
  struct stat old {};
  if (stat(executable.c_str(), &old) != 0)
    throw InstallError("安装失败：" + executable.string() + "（" + reason() + "）");
  NewFile file(executable);
  // The 07777 mask carries the permission, setuid, setgid and sticky bits over to the new file and
  // drops the file-type bits.
  if (fchmod(file.fd(), old.st_mode & 07777) != 0) throw InstallError("安装失败：设置权限出错（" + reason() + "）");
  write_all(file.fd(), contents);
  if (fsync(file.fd()) != 0) throw InstallError("安装失败：写盘出错（" + reason() + "）");
  check_written(file.fd(), contents);
  // The temporary file sits in the same folder, so the rename replaces the program in one step
  // instead of copying across filesystems.
  if (rename(file.path().c_str(), executable.c_str()) != 0)
    throw InstallError("安装失败：替换程序出错（" + reason() + "）");
  // The file is kept only after the rename succeeds. On any earlier throw, the destructor deletes
  // it.
  file.keep();
  sync_folder(folder_of(executable));
}

}  // namespace gscope::update
