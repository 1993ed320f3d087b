// What the page asks a push to be: where it goes and the picture it will send.
#pragma once

#include <cstdint>
#include <string>

namespace gscope::localpush {

struct PushRequest {
  std::string target;  // the ingest URL, handed to ffmpeg unchanged
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint32_t fps = 0;
};

}  // namespace gscope::localpush
