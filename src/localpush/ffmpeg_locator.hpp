// Where the encoder comes from: the user's own choice first, then the system's ffmpeg, then
// a copy in the application's data folder, and only then a verified download.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "ffmpeg_download.hpp"

namespace gscope::localpush {

struct FfmpegSearch {
  std::optional<std::string> chosen;       // FFMPEG_PATH: used when the path exists
  std::vector<std::string> startable;      // used when `NAME -version` can be started
  std::optional<std::string> user_binary;  // ~/.local/bin/ffmpeg: used when it exists
  std::filesystem::path data_copy;         // the downloaded copy: used when it exists
  DownloadSource download;                 // fetched into `data_copy` when nothing else is there

  // The search this process's environment and build settings give. Throws CommandError
  // when the application's data folder cannot be resolved.
  static FfmpegSearch from_environment();
};

// The program to run. Throws CommandError when it has to be downloaded and that fails.
std::string find_ffmpeg(const FfmpegSearch& search);

}  // namespace gscope::localpush
