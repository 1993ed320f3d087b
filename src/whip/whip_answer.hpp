// The endpoint's answer, read before webrtcbin is given it: GStreamer's SDP reader takes
// almost any text, and webrtcbin accepts an answer that drops a media section, which would
// leave a push that "connects" and sends nothing. So the answer must be an SDP whose video
// section carries the offered video codec and whose audio section carries Opus.
#pragma once

#include <string>

#include "whip_status.hpp"

namespace gscope::whip {

// The studio's texts for an answer the push cannot use.
inline constexpr const char* answer_not_sdp = "WHIP 应答不是有效的 SDP";
inline constexpr const char* answer_without_media = "WHIP 应答缺少可用的音视频媒体段（需 H264/VP8 视频与 Opus 音频）";

// The codec of the first payload type of the SDP's m=video line: "H264" gives h264, "VP8" vp8.
Codec video_codec_of(const std::string& sdp);

// Throws CommandError with one of the texts above unless `answer` fits an offer of `codec`.
void check_answer(const std::string& answer, Codec codec);

}  // namespace gscope::whip
