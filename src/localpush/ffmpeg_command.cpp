#include "ffmpeg_command.hpp"

namespace gscope::localpush {

std::string_view output_format(std::string_view target) {
  std::string_view scheme = target.substr(0, target.find("://"));
  return scheme == "srt" ? "mpegts" : "flv";
}

unsigned key_frame_interval(unsigned fps) { return fps == 0 ? 2 : 2 * fps; }

std::vector<std::string> ffmpeg_arguments(const PushRequest& request, unsigned short audio_port) {
  const std::string size = std::to_string(request.width) + "x" + std::to_string(request.height);
  const std::string gop = std::to_string(key_frame_interval(request.fps));
  // An encoder whose sound never connects (the host died or the page left before sending
  // any) gives up after the listen time-out instead of waiting in accept() for ever.
  const std::string audio_input = "tcp://127.0.0.1:" + std::to_string(audio_port) +
                                  "?listen=1&listen_timeout=" + std::to_string(sound_listen_timeout_ms);
  return {
      "-hide_banner",
      "-loglevel",
      "error",
      // Progress blocks on the error output tell the host when ffmpeg publishes; the usual
      // status line would only clutter the error lines read for the user.
      "-nostats",
      "-progress",
      "pipe:2",
      // Video: raw RGBA frames on standard input, stamped by their count at the given rate
      // (the host repeats or leaves out frames so that the count follows the page's clock).
      "-f",
      "rawvideo",
      "-pix_fmt",
      "rgba",
      "-s",
      size,
      "-r",
      std::to_string(request.fps),
      "-i",
      "pipe:0",
      // Sound: raw PCM that ffmpeg receives by listening on the loopback port. Its format is
      // fully given, so ffmpeg must not first read seconds of it to analyse the stream: the
      // host writes frames with blocking calls and cannot pass sound while ffmpeg waits for it.
      "-f",
      "s16le",
      "-ar",
      "48000",
      "-ac",
      "2",
      "-probesize",
      "32",
      "-analyzeduration",
      "0",
      "-i",
      audio_input,
      // What ingest servers and players take: 4:2:0 High profile, a key frame every two
      // seconds and none in between (a scene cut would break the fixed interval), and a
      // constant rate the ingest can plan for.
      "-c:v",
      "libx264",
      "-preset",
      "veryfast",
      "-tune",
      "zerolatency",
      "-pix_fmt",
      "yuv420p",
      "-profile:v",
      "high",
      "-g",
      gop,
      "-keyint_min",
      gop,
      "-sc_threshold",
      "0",
      "-b:v",
      "1500k",
      "-minrate",
      "1500k",
      "-maxrate",
      "1500k",
      "-bufsize",
      "3000k",
      "-x264-params",
      "nal-hrd=cbr",
      "-c:a",
      "aac",
      "-b:a",
      "128k",
      "-ar",
      "48000",
      "-ac",
      "2",
      "-f",
      std::string(output_format(request.target)),
      request.target,
  };
}

}  // namespace gscope::localpush
