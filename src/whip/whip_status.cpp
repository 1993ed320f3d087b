/*
 * Maps webrtcbin's peer-connection and ICE states to the page's phases and keeps the status record
 * current as those states change. whip_start gives the initial connecting record, and
 * whip_with_codec sets the codec once it is known. whip_on_state_change derives the next phase and
 * reports only real changes, while whip_end records an end the host decided. Once the status is
 * failed or stopped, both of those return nothing. to_json writes the record with the lowercase
 * names the page reads.
 */
#include "whip_status.hpp"

namespace gscope::whip {
namespace {

// Connecting falls through to the final return, so any value outside the listed cases is also
// named connecting.
const char* phase_name(Phase phase) {
  switch (phase) {
    case Phase::Live:
      return "live";
    case Phase::Reconnecting:
      return "reconnecting";
    case Phase::Failed:
      return "failed";
    case Phase::Stopped:
      return "stopped";
    case Phase::Connecting:
      break;
  }
  return "connecting";
}

const char* codec_name(Codec codec) {
  switch (codec) {
    case Codec::H264:
      return "h264";
    case Codec::Vp8:
      return "vp8";
    case Codec::Unknown:
      break;
  }
  return "unknown";
}

// Failed and stopped are terminal: once either is reached, whip_on_state_change and whip_end
// return nothing.
bool final_phase(Phase phase) { return phase == Phase::Stopped || phase == Phase::Failed; }

}  // namespace

std::string whip_message(Phase phase, Codec codec) {
  std::string text;
  switch (phase) {
    case Phase::Live:
      text = "推流中（WebRTC）";
      break;
    case Phase::Reconnecting:
      text = "连接波动，恢复中…";
      break;
    case Phase::Failed:
      text = "WebRTC 连接失败（请检查网络与 SRS 安全组后手动重试）";
      break;
    case Phase::Stopped:
      text = "已停止";
      break;
    case Phase::Connecting:
      text = "正在建立 WebRTC 连接…";
      break;
  }
  // The media server forwards only H.264 to RTMP, so a VP8 push is called out while it runs.
  if (codec == Codec::Vp8 && !final_phase(phase)) text += "（VP8 回落：SRS 转 RTMP 需 H264，无法转 RTMP）";
  return text;
}

Phase whip_phase(ConnectionState connection, IceState ice) {
  // The checks run in priority order, so closed beats failure and failure beats disconnection. For
  // example, Connected with ICE Disconnected reads as Reconnecting, not Live. Every remaining
  // combination, such as ICE connected while the peer connection is still Connecting, stays
  // Connecting.
  if (connection == ConnectionState::Closed) return Phase::Stopped;
  if (connection == ConnectionState::Failed || ice == IceState::Failed) return Phase::Failed;
  if (connection == ConnectionState::Disconnected || ice == IceState::Disconnected) return Phase::Reconnecting;
  if (connection == ConnectionState::Connected) return Phase::Live;
  return Phase::Connecting;
}

WhipStatus whip_start() {
  return {Phase::Connecting, Codec::Unknown, whip_message(Phase::Connecting, Codec::Unknown), {}};
}

WhipStatus whip_with_codec(WhipStatus status, Codec codec) {
  status.codec = codec;
  status.message = whip_message(status.phase, codec);
  return status;
}

std::optional<WhipStatus> whip_on_state_change(const WhipStatus& status, ConnectionState connection, IceState ice,
                                               std::int64_t now_ms) {
  // The host tears a failed push down, so unlike a browser peer it never comes back from failed.
  if (final_phase(status.phase)) return std::nullopt;
  WhipStatus next = status;
  next.phase = whip_phase(connection, ice);
  next.message = whip_message(next.phase, next.codec);
  // started_at is set only on the first Live and is kept through later reconnects, so the page
  // counts time from the first live moment.
  if (!next.started_at && next.phase == Phase::Live) next.started_at = now_ms;
  // Repeated callbacks that leave both phase and text unchanged produce nothing, so the page is
  // not told the same thing twice.
  if (next.phase == status.phase && next.message == status.message) return std::nullopt;
  return next;
}

std::optional<WhipStatus> whip_end(const WhipStatus& status, Phase phase, const std::string& message) {
  if (final_phase(status.phase)) return std::nullopt;
  WhipStatus next = status;
  next.phase = phase;
  // An empty message falls back to the phase's standard text, which includes the VP8 note only in
  // non-final phases; a given message is used exactly as passed.
  next.message = message.empty() ? whip_message(phase, status.codec) : message;
  return next;
}

json to_json(const WhipStatus& status) {
  json record;
  record["phase"] = phase_name(status.phase);
  record["codec"] = codec_name(status.codec);
  record["message"] = status.message;
  // startedAt stays null until the push has been live at least once.
  record["startedAt"] = status.started_at ? json(*status.started_at) : json(nullptr);
  return record;
}

}  // namespace gscope::whip
