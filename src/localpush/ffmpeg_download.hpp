// The last resort when no ffmpeg is installed: fetch the build named in the build settings
// and keep it only when its SHA-256 digest is the one shipped with the program, so that a
// replaced or damaged download is never run.
#pragma once

#include <filesystem>
#include <string>

namespace gscope::localpush {

struct DownloadSource {
  std::string url;
  std::string sha256;  // lower-case hex; empty refuses every download
};

// Fetches `source` into `file` (created with its folders, mode 0755). Throws CommandError
// with the page's text; nothing is written unless the digest matches.
void download_ffmpeg(const DownloadSource& source, const std::filesystem::path& file);

// Lower-case hex SHA-256 of `bytes`.
std::string sha256_hex(std::string_view bytes);

}  // namespace gscope::localpush
