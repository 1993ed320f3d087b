/*
 * Fetches an ffmpeg binary and installs it only after its digest matches. download_ffmpeg sends
 * one GET with a ten-minute limit and turns transport failures and non-2xx statuses into
 * CommandErrors. It then compares sha256_hex of the body with the expected digest. Only after that
 * does it call write_file, which writes a ".part" sibling and renames it into place.
 */
#include "ffmpeg_download.hpp"

#include <fcntl.h>
#include <openssl/evp.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "command.hpp"
#include "http_client.hpp"
#include "pipe_writer.hpp"
#include "unique_fd.hpp"

namespace gscope::localpush {
namespace {

// A static ffmpeg is tens of megabytes; a slow link gets minutes, not the platform's 20 s.
constexpr auto download_time_limit = std::chrono::minutes(10);

[[noreturn]] void fail_with_system_error(int error) { throw CommandError(std::strerror(error)); }

// Written beside the final name and renamed over it once complete: a half-written copy
// would otherwise be found by the next search and run.
void write_file(const std::filesystem::path& file, const std::string& body) {
  std::error_code error;
  std::filesystem::create_directories(file.parent_path(), error);
  if (error) throw CommandError(error.message());
  std::filesystem::path partial = file;
  partial += ".part";
  UniqueFd fd(::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  if (!fd) fail_with_system_error(errno);
  SigpipeBlock no_sigpipe;
  if (std::error_code written = write_all(fd.get(), body.data(), body.size())) throw CommandError(written.message());
  // The mode is set on the open descriptor before the rename, so the file appears under its final
  // name already executable.
  if (::fchmod(fd.get(), 0755) != 0) fail_with_system_error(errno);
  fd.reset();
  std::filesystem::rename(partial, file, error);
  if (error) throw CommandError(error.message());
}

}  // namespace

std::string sha256_hex(std::string_view bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
  static constexpr char hex[] = "0123456789abcdef";
  std::string text;
  // Each byte becomes two lowercase hex digits, high nibble first: 0xA3 gives "a3", so the 32-byte
  // SHA-256 digest yields 64 characters.
  for (unsigned int i = 0; i < length; ++i) {
    text += hex[digest[i] >> 4];
    text += hex[digest[i] & 15];
  }
  return text;
}

void download_ffmpeg(const DownloadSource& source, const std::filesystem::path& file) {
  // Built on the first call and reused by every later download.
  static HttpClient client({std::chrono::minutes(10), 1});
  HttpResult result = client.send({"GET", source.url, {}, std::nullopt}, download_time_limit);
  if (auto* failure = std::get_if<HttpFailure>(&result)) {
    std::string prefix = failure->kind == HttpFailureKind::ReadingBody ? "读取 ffmpeg 失败：" : "下载 ffmpeg 失败：";
    throw CommandError(prefix + failure->description);
  }
  const HttpResponse& response = std::get<HttpResponse>(result);
  if (response.status < 200 || response.status >= 300) {
    throw CommandError("下载 ffmpeg 失败：HTTP status " + std::to_string(response.status));
  }
  // An empty expected digest is refused rather than skipping the check; the comparison is exact,
  // so an upper-case expected digest never matches the lowercase text of sha256_hex.
  if (source.sha256.empty() || sha256_hex(response.body) != source.sha256) {
    throw CommandError("下载 ffmpeg 失败：SHA-256 digest does not match the expected one");
  }
  write_file(file, response.body);
}

}  // namespace gscope::localpush
