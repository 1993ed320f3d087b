// The encoder's command line. It is fixed argument by argument because the page's sender
// and the ingest servers rely on exactly these inputs and encoder settings.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "push_request.hpp"

namespace gscope::localpush {

// "mpegts" when the scheme (the text before the first "://", or all of it) is exactly "srt",
// else "flv". Case-sensitive on purpose: the page only sends lower-case schemes.
std::string_view output_format(std::string_view target);

// How long ffmpeg waits for the host to connect its sound once it listens for it. The host
// connects within milliseconds of the first sound block; only a host or page that is gone
// leaves it waiting.
inline constexpr int sound_listen_timeout_ms = 10'000;

// Frames from one key frame to the next: two seconds' worth, what ingest servers ask for.
unsigned key_frame_interval(unsigned fps);

// The arguments after the program name, in order.
std::vector<std::string> ffmpeg_arguments(const PushRequest& request, unsigned short audio_port);

}  // namespace gscope::localpush
