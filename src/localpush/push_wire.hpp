// The page's messages on the push socket: one type byte, then the payload. This header is
// the one place that names the types; the page's sender follows it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace gscope::localpush::wire {

inline constexpr std::uint8_t video_frame = 0;  // width × height × 4 bytes of RGBA, rows top down
inline constexpr std::uint8_t sound_block = 1;  // interleaved stereo s16le at 48 kHz
// The page's time of the message that follows, in milliseconds: a little-endian IEEE double,
// exactly 8 bytes (anything else is ignored). A frame or block without one is timed by count
// alone, as older senders expect; receivers that do not know it ignore it.
inline constexpr std::uint8_t clock = 2;
inline constexpr std::size_t clock_size = 8;

// A whole 1280 × 720 frame with its type byte is 3 686 401 bytes; a message may be larger
// (up to this) but never announces more without being refused before it is read.
inline constexpr std::size_t max_message = 64 * 1024 * 1024;

}  // namespace gscope::localpush::wire
