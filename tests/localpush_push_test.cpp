// A whole push through real servers: one minute of picture and sound from the page's socket,
// each frame and block stamped with its page time, with a hold-up of the page in the middle
// (frames not sent, sound lost), published by ffmpeg at once to a local nginx-rtmp
// (recording) and to an SRT listener (another ffmpeg writing a file), then both recordings
// read back with ffprobe: what ingest servers take, a minute long, sound and picture in step.
#include <gtest/gtest.h>

#include <bit>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "child_process.hpp"
#include "local_push.hpp"
#include "localpush_page.hpp"

namespace gscope::localpush {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr unsigned width = 1280, height = 720, fps = 15, seconds = 60;
constexpr std::size_t samples_per_frame = 48000 / fps;

unsigned short free_port() {
  test::net::io_context io;
  test::net::ip::tcp::acceptor probe(io, {test::net::ip::make_address_v4("127.0.0.1"), 0});
  return probe.local_endpoint().port();
}

std::string run_output(const std::string& command) {
  std::string output;
  FILE* pipe = ::popen(command.c_str(), "r");
  if (pipe == nullptr) return output;
  char chunk[4096];
  while (std::size_t got = std::fread(chunk, 1, sizeof chunk, pipe)) output.append(chunk, got);
  ::pclose(pipe);
  return output;
}

// From the first packet's start to the last packet's end, in seconds.
double stream_duration(const fs::path& file, const char* stream) {
  std::istringstream lines(run_output("ffprobe -v error -select_streams " + std::string(stream) +
                                      " -show_entries packet=pts_time,duration_time -of csv=p=0 '" + file.string() +
                                      "'"));
  double first = 1e9, end = 0;
  std::string line;
  while (std::getline(lines, line)) {
    double pts = 0, duration = 0;
    if (std::sscanf(line.c_str(), "%lf,%lf", &pts, &duration) < 1) continue;
    first = std::min(first, pts);
    end = std::max(end, pts + duration);
  }
  return end - first;
}

nlohmann::json probe_streams(const fs::path& file) {
  std::string text = run_output(
      "ffprobe -v error -show_entries "
      "stream=codec_type,codec_name,width,height,r_frame_rate,pix_fmt,profile,sample_rate,channels "
      "-of json '" +
      file.string() + "'");
  return nlohmann::json::parse(text, nullptr, false)["streams"];
}

void wait_until_listening(unsigned short port) {
  for (int i = 0; i < 200; ++i) {
    test::net::io_context io;
    test::net::ip::tcp::socket socket(io);
    boost::system::error_code error;
    socket.connect({test::net::ip::make_address_v4("127.0.0.1"), port}, error);
    if (!error) return;
    std::this_thread::sleep_for(25ms);
  }
}

// The page held up from 20 s for 1.5 s: no frames and no sound were sent meanwhile.
constexpr double hold_up_from_ms = 20'000, hold_up_to_ms = 21'500;

std::vector<std::uint8_t> clock_payload(double ms) {
  std::uint64_t bits = std::bit_cast<std::uint64_t>(ms);
  std::vector<std::uint8_t> bytes(8);
  for (int i = 0; i < 8; ++i) bytes[i] = std::uint8_t(bits >> (8 * i));
  return bytes;
}

// The page's sender: the sound of one frame's time, then the frame, each after its clock
// message, for the whole minute (as fast as the host takes them; the stamps carry the time).
void send_minute(unsigned short port, const std::vector<std::vector<std::uint8_t>>& frames) {
  test::PageSocket page(port, "gscope://app");
  const double start_ms = 123'456.0;  // the page's clock does not start at 0
  for (std::size_t n = 0; n < std::size_t(seconds) * fps; ++n) {
    const double at = double(n) * 1000 / fps;
    if (at >= hold_up_from_ms && at < hold_up_to_ms) continue;
    ASSERT_TRUE(page.send(2, clock_payload(start_ms + at)));
    ASSERT_TRUE(page.send(1, test::test_sound(n * samples_per_frame, samples_per_frame)));
    ASSERT_TRUE(page.send(2, clock_payload(start_ms + at)));
    ASSERT_TRUE(page.send(0, frames[n % frames.size()]));
  }
  page.close();
}

// Times (s) of the video key frames.
std::vector<double> key_frames(const fs::path& file) {
  std::istringstream lines(run_output(
      "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time,flags -of csv=p=0 '" + file.string() + "'"));
  std::vector<double> times;
  std::string line;
  while (std::getline(lines, line)) {
    double pts = 0;
    char flags[8] = {};
    if (std::sscanf(line.c_str(), "%lf,%7s", &pts, flags) == 2 && flags[0] == 'K') times.push_back(pts);
  }
  return times;
}

class LocalPushIngest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("gscope-push-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  ChildProcess start_nginx(unsigned short port) {
    std::ifstream in(GSCOPE_MEDIA_DIR "/nginx-rtmp.conf.in");
    std::string config((std::istreambuf_iterator<char>(in)), {});
    config = std::regex_replace(config, std::regex("@DIR@"), folder_.string());
    config = std::regex_replace(config, std::regex("@PORT@"), std::to_string(port));
    std::ofstream(folder_ / "nginx.conf") << config;
    auto nginx = ChildProcess::spawn(
        "nginx",
        {"-p", folder_.string(), "-c", (folder_ / "nginx.conf").string(), "-e", (folder_ / "error.log").string()}, {});
    wait_until_listening(port);
    return nginx;
  }

  fs::path folder_;
};

TEST_F(LocalPushIngest, AMinuteWithAHoldUpReachesRtmpAndSrtIngestReadyAMinuteLongAndInStep) {
  const unsigned short rtmp_port = free_port();
  const unsigned short srt_port = free_port();
  ChildProcess nginx = start_nginx(rtmp_port);
  const fs::path srt_file = folder_ / "srt.ts";
  ChildProcess srt_listener = ChildProcess::spawn("ffmpeg",
                                                  {"-hide_banner", "-loglevel", "error", "-y", "-i",
                                                   "srt://127.0.0.1:" + std::to_string(srt_port) + "?mode=listener",
                                                   "-c", "copy", "-f", "mpegts", srt_file.string()},
                                                  {});
  std::this_thread::sleep_for(500ms);

  std::vector<std::vector<std::uint8_t>> frames;
  for (unsigned i = 0; i < fps; ++i) frames.push_back(test::test_frame(width, height, i));
  LocalPush to_rtmp({{"gscope://app"}, [] { return FfmpegSearch{.startable = {"ffmpeg"}}; }});
  LocalPush to_srt({{"gscope://app"}, [] { return FfmpegSearch{.startable = {"ffmpeg"}}; }});
  unsigned short rtmp_page =
      to_rtmp.start({"rtmp://127.0.0.1:" + std::to_string(rtmp_port) + "/live/test", width, height, fps});
  unsigned short srt_page =
      to_srt.start({"srt://127.0.0.1:" + std::to_string(srt_port) + "?linger=3", width, height, fps});

  std::thread rtmp_sender(send_minute, rtmp_page, std::cref(frames));
  send_minute(srt_page, frames);
  rtmp_sender.join();

  // The page closed its socket: ffmpeg sees the end of its input, finishes and exits cleanly.
  for (LocalPush* push : {&to_rtmp, &to_srt}) {
    for (int i = 0; i < 600 && push->status() == "running"; ++i) std::this_thread::sleep_for(100ms);
    EXPECT_EQ(push->status(), "exited(0)");
    push->stop();
  }
  for (int i = 0; i < 100 && !srt_listener.try_wait(); ++i) std::this_thread::sleep_for(100ms);
  nginx.kill();
  nginx.wait();

  for (const fs::path& file : {folder_ / "test.flv", srt_file}) {
    SCOPED_TRACE(file.string());
    nlohmann::json streams = probe_streams(file);
    ASSERT_TRUE(streams.is_array() && streams.size() == 2) << streams.dump();
    for (const auto& stream : streams) {
      if (stream["codec_type"] == "video") {
        EXPECT_EQ(stream["codec_name"], "h264");
        EXPECT_EQ(stream["width"], width);
        EXPECT_EQ(stream["height"], height);
        EXPECT_EQ(stream["r_frame_rate"], "15/1");
        EXPECT_EQ(stream["pix_fmt"], "yuv420p");
        EXPECT_EQ(stream["profile"], "High");
      } else {
        EXPECT_EQ(stream["codec_name"], "aac");
        EXPECT_EQ(stream["sample_rate"], "48000");
        EXPECT_EQ(stream["channels"], 2);
      }
    }
    std::vector<double> keys = key_frames(file);
    ASSERT_GE(keys.size(), std::size_t(seconds / 2 - 1));
    for (std::size_t i = 1; i < keys.size(); ++i) EXPECT_NEAR(keys[i] - keys[i - 1], 2.0, 1.0 / fps + 0.001) << i;
    // The frames the page could not send were filled and the sound lost was padded: the
    // media is the minute the stamps span, with sound and picture of the same length.
    double video = stream_duration(file, "v:0");
    double audio = stream_duration(file, "a:0");
    EXPECT_NEAR(video, seconds, 0.5);
    EXPECT_NEAR(audio, video, 0.1);
  }
}

}  // namespace
}  // namespace gscope::localpush
