/*
 * Builds the ffmpeg search from the environment and build settings, then walks it in a fixed
 * order. It tries an FFMPEG_PATH that exists, then the first fixed name that can be started, then
 * ~/.local/bin/ffmpeg, then an earlier downloaded copy in the data folder, and last a verified
 * download into that copy. Environment values that are not valid UTF-8 count as unset.
 */
#include "ffmpeg_locator.hpp"

#include <cstdlib>
#include <system_error>

#include "build_settings.hpp"
#include "child_process.hpp"
#include "command.hpp"
#include "utf8.hpp"

namespace gscope::localpush {
namespace {

std::optional<std::string> environment_text(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || !is_valid_utf8(value)) return std::nullopt;
  return std::string(value);
}

bool exists(const std::string& path) {
  std::error_code error;
  // An empty path never exists, and a filesystem error counts as absent rather than throwing.
  return !path.empty() && std::filesystem::exists(path, error);
}

// Only whether it starts counts, not how it ends; it is reaped before the search goes on.
bool starts(const std::string& program) {
  try {
    ChildProcess::spawn(program, {"-version"}, {}).wait();
    return true;
  } catch (const std::system_error&) {
    return false;
  }
}

std::filesystem::path data_directory() {
  // XDG_DATA_HOME counts only when it is absolute; otherwise HOME must be set and non-empty.
  if (auto data_home = environment_text("XDG_DATA_HOME"); data_home && data_home->starts_with('/')) {
    return std::filesystem::path(*data_home) / build::bundle_identifier;
  }
  auto home = environment_text("HOME");
  if (!home || home->empty()) throw CommandError("cannot resolve the application data directory: HOME is not set");
  return std::filesystem::path(*home) / ".local/share" / build::bundle_identifier;
}

std::string platform_tag() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
  return "linux";
#endif
}

}  // namespace

FfmpegSearch FfmpegSearch::from_environment() {
  FfmpegSearch search;
  // With HOME=/home/u, no XDG_DATA_HOME and an x86_64 build, this gives
  // /home/u/.local/share/<bundle identifier>/ffmpeg-linux-x86_64.
  search.data_copy = data_directory() / ("ffmpeg-" + platform_tag());
  search.chosen = environment_text("FFMPEG_PATH");
  search.startable = {"ffmpeg", "/usr/bin/ffmpeg", "/usr/local/bin/ffmpeg"};
  if (auto home = environment_text("HOME")) search.user_binary = *home + "/.local/bin/ffmpeg";
  search.download = {std::string(build::ffmpeg_download_url), std::string(build::ffmpeg_download_sha256)};
  return search;
}

std::string find_ffmpeg(const FfmpegSearch& search) {
  if (search.chosen && exists(*search.chosen)) return *search.chosen;
  for (const std::string& candidate : search.startable) {
    if (starts(candidate)) return candidate;
  }
  if (search.user_binary && exists(*search.user_binary)) return *search.user_binary;
  if (exists(search.data_copy.string())) return search.data_copy.string();
  // A failed download throws, so the path is returned only after a verified copy is in place.
  download_ffmpeg(search.download, search.data_copy);
  return search.data_copy.string();
}

}  // namespace gscope::localpush
