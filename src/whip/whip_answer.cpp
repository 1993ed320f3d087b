#include "whip_answer.hpp"

#include <gst/sdp/sdp.h>

#include <strings.h>
#include <cstring>
#include <memory>

#include "command.hpp"

namespace gscope::whip {
namespace {

struct SdpFree {
  void operator()(GstSDPMessage* message) const { gst_sdp_message_free(message); }
};
using SdpMessage = std::unique_ptr<GstSDPMessage, SdpFree>;

SdpMessage parse(const std::string& text) {
  GstSDPMessage* raw = nullptr;
  if (gst_sdp_message_new(&raw) != GST_SDP_OK) return nullptr;
  SdpMessage message(raw);
  if (gst_sdp_message_parse_buffer(reinterpret_cast<const guint8*>(text.data()), static_cast<guint>(text.size()),
                                   raw) != GST_SDP_OK)
    return nullptr;
  return message;
}

// The rtpmap encoding name of payload type `pt` in `media` ("H264/90000" gives "H264").
std::string encoding_of(const GstSDPMedia* media, const char* pt) {
  const std::size_t pt_length = std::strlen(pt);
  for (guint i = 0; i < gst_sdp_media_attributes_len(media); ++i) {
    const GstSDPAttribute* attribute = gst_sdp_media_get_attribute(media, i);
    if (std::strcmp(attribute->key, "rtpmap") != 0 || attribute->value == nullptr) continue;
    std::string value = attribute->value;
    if (value.compare(0, pt_length, pt) != 0 || value.size() <= pt_length || value[pt_length] != ' ') continue;
    std::string name = value.substr(pt_length + 1);
    return name.substr(0, name.find('/'));
  }
  return {};
}

// True when an m= line of `kind`, not refused (port 0), offers a format named `encoding`.
bool carries(const GstSDPMessage* sdp, const char* kind, const char* encoding) {
  for (guint m = 0; m < gst_sdp_message_medias_len(sdp); ++m) {
    const GstSDPMedia* media = gst_sdp_message_get_media(sdp, m);
    if (media->media == nullptr || std::strcmp(media->media, kind) != 0 || gst_sdp_media_get_port(media) == 0) continue;
    for (guint f = 0; f < gst_sdp_media_formats_len(media); ++f) {
      if (strcasecmp(encoding_of(media, gst_sdp_media_get_format(media, f)).c_str(), encoding) == 0) return true;
    }
  }
  return false;
}

}  // namespace

Codec video_codec_of(const std::string& sdp_text) {
  SdpMessage sdp = parse(sdp_text);
  if (!sdp) return Codec::Unknown;
  for (guint m = 0; m < gst_sdp_message_medias_len(sdp.get()); ++m) {
    const GstSDPMedia* media = gst_sdp_message_get_media(sdp.get(), m);
    if (media->media == nullptr || std::strcmp(media->media, "video") != 0) continue;
    if (gst_sdp_media_formats_len(media) == 0) return Codec::Unknown;
    std::string name = encoding_of(media, gst_sdp_media_get_format(media, 0));
    if (strcasecmp(name.c_str(), "H264") == 0) return Codec::H264;
    if (strcasecmp(name.c_str(), "VP8") == 0) return Codec::Vp8;
    return Codec::Unknown;
  }
  return Codec::Unknown;
}

void check_answer(const std::string& answer, Codec codec) {
  // The reader accepts stray text; a real answer starts with its version line and has media.
  SdpMessage sdp = answer.starts_with("v=0") ? parse(answer) : nullptr;
  if (!sdp || gst_sdp_message_medias_len(sdp.get()) == 0) throw CommandError(answer_not_sdp);
  const char* video = codec == Codec::Vp8 ? "VP8" : "H264";
  if (!carries(sdp.get(), "video", video) || !carries(sdp.get(), "audio", "OPUS"))
    throw CommandError(answer_without_media);
}

}  // namespace gscope::whip
