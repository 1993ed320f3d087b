// The local push around the real ffmpeg: the command line it is given, where it is found,
// how its process is supervised (status, restart, stop, death) and who may send to it.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

#include <boost/beast/http.hpp>
#include "child_process.hpp"
#include "command.hpp"
#include "ffmpeg_command.hpp"
#include "ffmpeg_locator.hpp"
#include "local_push.hpp"
#include "localpush_page.hpp"
#include "pipe_writer.hpp"

namespace gscope::localpush {
namespace {

using namespace std::chrono_literals;
using test::PageSocket;

// Tests for the local push: the ffmpeg argument list and output format, how find_ffmpeg picks a
// program (chosen path, system name, or a digest-checked download), pipe writes to a reader that
// has gone, and how LocalPush supervises its encoder. LocalPush tests share one pattern. They
// build a push with make_push, call start to get a loopback port, and connect a PageSocket that
// presents page_origin. They poll with eventually, because the encoder changes state on its own
// schedule. They finish with stop, which must bring the status back to "idle".
constexpr const char* page_origin = "gscope://app";

// Fills in only the list of startable names, so the search ends on whatever "ffmpeg" the system
// can start.
FfmpegSearch system_ffmpeg() {
  FfmpegSearch search;
  search.startable = {"ffmpeg"};
  return search;
}

// page_origin is the only origin allowed to connect. system_ffmpeg is passed as a callable, not as
// a search result.
LocalPush make_push() { return LocalPush({{page_origin}, system_ffmpeg}); }

// Signal 0 probes without signalling; ESRCH means no such process. A zombie still exists, so this
// holds only once the child has been reaped.
bool gone(int pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

// Polls every 20 ms. done is checked before the deadline, so a condition that turns true just at
// the limit still counts.
bool eventually(const std::function<bool()>& done, std::chrono::seconds limit = 15s) {
  auto deadline = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

// Feeds sound and small frames in order until `until` holds or the host closes the socket.
void feed(PageSocket& page, const std::function<bool()>& until) {
  // At most 600 rounds, so the loop ends even if `until` never holds and the host never closes.
  // Each round sends the next 3200-unit slice of sound on channel 1, then the same frame on
  // channel 0.
  auto frame = test::test_frame(64, 36, 0);
  for (std::size_t n = 0; n < 600 && !until(); ++n) {
    if (!page.send(1, test::test_sound(n * 3200, 3200)) || !page.send(0, frame)) return;
  }
}

// Video comes raw RGBA on stdin at the given size and rate. Sound comes as s16le 48 kHz stereo
// from a loopback TCP listener on the given port, which gives up after listen_timeout. The output
// is encoded at a constant rate to flv.
TEST(FfmpegCommand, IsTheFixedArgumentListWithSizeRatePortAndTarget) {
  const std::vector<std::string> expected = {"-hide_banner",
                                             "-loglevel",
                                             "error",
                                             "-nostats",
                                             "-progress",
                                             "pipe:2",
                                             "-f",
                                             "rawvideo",
                                             "-pix_fmt",
                                             "rgba",
                                             "-s",
                                             "1280x720",
                                             "-r",
                                             "15",
                                             "-i",
                                             "pipe:0",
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
                                             "tcp://127.0.0.1:40123?listen=1&listen_timeout=10000",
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
                                             "30",
                                             "-keyint_min",
                                             "30",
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
                                             "flv",
                                             "rtmp://live.example/app/KEY?x=1&y=2"};
  // The request is target, width, height and rate; 40123 is the sound port. The target goes
  // through verbatim, query included.
  EXPECT_EQ(ffmpeg_arguments({"rtmp://live.example/app/KEY?x=1&y=2", 1280, 720, 15}, 40123), expected);
}

TEST(FfmpegCommand, OutputFormatFollowsTheSchemeExactly) {
  const std::pair<const char*, const char*> cases[] = {
      {"srt://ingest.example:9000?streamid=a", "mpegts"},
      {"SRT://ingest.example:9000", "flv"},
      {"rtmp://ingest.example/live/k", "flv"},
      {"rtmps://ingest.example/live/k", "flv"},
      {"srt", "mpegts"},
      {"srtx://h", "flv"},
  };
  // Only a scheme of exactly lower-case "srt" gives mpegts, even bare "srt" with no "://". "SRT"
  // and "srtx" fall back to flv like the rtmp forms.
  for (auto [target, format] : cases) EXPECT_EQ(output_format(target), format) << target;
}

TEST(FfmpegSearch, PassesOverAMissingChoiceToTheSystemProgram) {
  FfmpegSearch search = system_ffmpeg();
  search.chosen = "/nonexistent/ffmpeg";
  // A chosen path that does not exist is skipped, and the startable name is returned.
  EXPECT_EQ(find_ffmpeg(search), "ffmpeg");
  search.chosen = "/bin/true";
  // A chosen path that exists is returned as it is.
  EXPECT_EQ(find_ffmpeg(search), "/bin/true");
}

// Serves one GET with `body` on a loopback port of its own.
class OneFileServer {
 public:
  // Port 0 lets the system pick a free port. The thread accepts exactly one connection and answers
  // its first request, whatever the target, with 200 over HTTP/1.1 (11). Because the destructor
  // joins, each server must receive one request or the test hangs.
  explicit OneFileServer(std::string body)
      : acceptor_(io_, {test::net::ip::make_address_v4("127.0.0.1"), 0}), thread_([this, body = std::move(body)] {
          test::net::ip::tcp::socket socket(io_);
          acceptor_.accept(socket);
          test::beast::flat_buffer buffer;
          test::beast::http::request<test::beast::http::empty_body> request;
          test::beast::http::read(socket, buffer, request);
          test::beast::http::response<test::beast::http::string_body> response{test::beast::http::status::ok, 11};
          response.body() = body;
          response.prepare_payload();
          test::beast::http::write(socket, response);
        }) {}
  ~OneFileServer() { thread_.join(); }
  std::string url() const {
    return "http://127.0.0.1:" + std::to_string(acceptor_.local_endpoint().port()) + "/ffmpeg";
  }

 private:
  test::net::io_context io_;
  test::net::ip::tcp::acceptor acceptor_;
  std::thread thread_;
};

// Runs the mismatching digest first, then the matching one. remove_all gives each round an empty
// folder, and a fresh server serves each round.
TEST(FfmpegSearch, KeepsADownloadOnlyWhenItsDigestMatches) {
  const std::string body = "#!/bin/sh\necho downloaded\n";
  const auto folder = std::filesystem::temp_directory_path() / ("gscope-ffmpeg-" + std::to_string(::getpid()));
  for (bool matches : {false, true}) {
    SCOPED_TRACE(matches);
    std::filesystem::remove_all(folder);
    OneFileServer server(body);
    FfmpegSearch search;
    search.data_copy = folder / "data" / "ffmpeg-linux-x86_64";
    // Appending a space to the body makes the expected digest differ from what is served.
    search.download = {server.url(), sha256_hex(matches ? body : body + " ")};
    if (matches) {
      EXPECT_EQ(find_ffmpeg(search), search.data_copy.string());
      // umask(022) installs 022 and returns the previous mask. The file is expected to be 0755
      // less the bits of that previous mask.
      EXPECT_EQ(std::filesystem::status(search.data_copy).permissions() & std::filesystem::perms::all,
                std::filesystem::perms(0755) & ~std::filesystem::perms(::umask(022) & 0777));
    } else {
      // A digest mismatch must surface as CommandError carrying the download-failure prefix, not
      // as a returned path.
      try {
        find_ffmpeg(search);
        ADD_FAILURE() << "an altered download is refused";
      } catch (const CommandError& error) {
        EXPECT_TRUE(std::string(error.what()).starts_with("下载 ffmpeg 失败：")) << error.what();
      }
      EXPECT_FALSE(std::filesystem::exists(folder / "data")) << "nothing is written";
    }
  }
  std::filesystem::remove_all(folder);
}

TEST(PipeWriter, AWriteToAClosedReaderFailsAndTheProcessLives) {
  // The child `true` exits at once. After wait, the pipe's write end has no reader left.
  ChildProcess reader = ChildProcess::spawn("true", {}, {Stream::Piped, Stream::Discarded, Stream::Discarded});
  UniqueFd input = reader.take_input();
  reader.wait();
  std::vector<char> bytes(1 << 20, 'x');
  // Without SIGPIPE blocked, writing to a pipe with no reader raises SIGPIPE, whose default action
  // ends the process. Blocked, write_all must report broken_pipe instead.
  SigpipeBlock block;
  EXPECT_EQ(write_all(input.get(), bytes.data(), bytes.size()), std::errc::broken_pipe);
}

// A host that dies between the first frame and the sound connection leaves ffmpeg waiting
// for its sound listener: it must give up by itself rather than outlive the host.
TEST(FfmpegCommand, AnEncoderWhoseSoundNeverConnectsExitsByItself) {
  // Nothing ever connects to sound port 40127, so ffmpeg can only end by its listen_timeout.
  std::vector<std::string> args = ffmpeg_arguments({"rtmp://127.0.0.1:1/live/nobody", 64, 36, 15}, 40127);
  ChildProcess ffmpeg = ChildProcess::spawn("ffmpeg", args, {Stream::Piped, Stream::Discarded, Stream::Discarded});
  {
    UniqueFd input = ffmpeg.take_input();
    auto frame = test::test_frame(64, 36, 0);
    SigpipeBlock block;
    ASSERT_FALSE(write_all(input.get(), frame.data(), frame.size()));
  }
  // 30 s leaves margin over the 10000 ms listen timeout in the arguments.
  EXPECT_TRUE(eventually([&] { return ffmpeg.try_wait().has_value(); }, 30s))
      << "ffmpeg still waits for a sound connection that will never come";
}

TEST(LocalPush, StatusGoesIdleStartingExitedWithTheReasonOnAnUnreachableTarget) {
  // Port 1 on loopback refuses connections, so the push must end with exit code 1 and the refusal
  // as its reason.
  LocalPush push = make_push();
  EXPECT_EQ(push.status(), "idle");
  unsigned short port = push.start({"rtmp://127.0.0.1:1/live/SECRETKEY", 320, 180, 15});
  // Not live before ffmpeg has reached the ingest.
  EXPECT_EQ(push.status(), "starting");
  PageSocket page(port, page_origin);
  // The status only leaves "starting" once frames and sound reach ffmpeg. eventually covers the
  // case where feed stopped because the host closed.
  feed(page, [&] { return push.status() != "starting"; });
  ASSERT_TRUE(eventually([&] { return push.status() != "starting"; }));
  std::string status = push.status();
  EXPECT_TRUE(status.starts_with("exited(1): ")) << status;
  EXPECT_NE(status.find("Connection refused"), std::string::npos) << status;
  EXPECT_EQ(status.find("SECRETKEY"), std::string::npos) << "the stream key is never shown: " << status;
  EXPECT_EQ(push.status(), status) << "a push that ended stays reported until stopped";
  push.stop();
  EXPECT_EQ(push.status(), "idle");
}

// Each start replaces the previous encoder: the old process is killed and reaped, and its
// listening port is closed.
TEST(LocalPush, StartingAgainKillsTheFirstEncoderAndClosesItsPort) {
  LocalPush push = make_push();
  unsigned short first_port = push.start({"srt://127.0.0.1:9/none", 320, 180, 15});
  int first_pid = push.encoder_pid();
  unsigned short second_port = push.start({"srt://127.0.0.1:9/none", 320, 180, 15});
  // gone is true only after reaping, so this also proves the first child is not left a zombie.
  EXPECT_TRUE(gone(first_pid)) << "the first ffmpeg is killed and reaped";
  EXPECT_NE(first_port, second_port);
  // Nothing listens on the first port any more, so the connect fails.
  EXPECT_THROW(PageSocket(first_port, page_origin), boost::system::system_error);
  int second_pid = push.encoder_pid();
  EXPECT_EQ(push.status(), "starting");
  push.stop();
  EXPECT_TRUE(gone(second_pid)) << "no ffmpeg is left after stop";
  EXPECT_EQ(push.status(), "idle");
}

// Refused origins include "null" and an empty one. Refusals must not use up the push's connection,
// so the real page still connects afterwards.
TEST(LocalPush, OnlyThePageOriginMayConnectAndARefusalDoesNotUseUpThePush) {
  LocalPush push = make_push();
  unsigned short port = push.start({"rtmp://127.0.0.1:1/live/x", 320, 180, 15});
  for (const char* origin : {"https://evil.example", "http://127.0.0.1:8080", "null", ""}) {
    EXPECT_THROW(PageSocket(port, origin), boost::system::system_error) << origin;
  }
  PageSocket page(port, page_origin);
  // A message on channel 2 and an empty frame are still accepted at the socket level.
  EXPECT_TRUE(page.send(2, {1, 2, 3}));
  EXPECT_TRUE(page.send(0, {}));
  page.close();
}

// Nobody asks for the status here: the ended ffmpeg must be reaped all the same.
TEST(LocalPush, AnEncoderThatGivesUpIsReapedWithoutAStatusCall) {
  // No status call happens before gone(pid) is checked, so reaping must not depend on status being
  // polled.
  LocalPush push = make_push();
  unsigned short port = push.start({"rtmp://127.0.0.1:1/live/x", 320, 180, 15});
  const int pid = push.encoder_pid();
  PageSocket page(port, page_origin);
  feed(page, [&] { return gone(pid); });
  EXPECT_TRUE(eventually([&] { return gone(pid); })) << "ffmpeg stays a zombie";
  EXPECT_TRUE(push.status().starts_with("exited(1)"));
  push.stop();
}

// An encoder killed by a signal is reported as "exited(-1)" with no reason text.
TEST(LocalPush, AFrameForADeadEncoderEndsTheConnectionNotTheHost) {
  LocalPush push = make_push();
  unsigned short port = push.start({"rtmp://127.0.0.1:1/live/x", 320, 180, 15});
  PageSocket page(port, page_origin);
  ASSERT_EQ(::kill(push.encoder_pid(), SIGKILL), 0);
  ASSERT_TRUE(eventually([&] { return push.status() == "exited(-1)"; }));
  auto frame = test::test_frame(320, 180, 0);
  // Up to 50 frames are sent until one fails. The host must then close this connection itself
  // while the test process keeps running.
  for (int i = 0; i < 50 && page.send(0, frame); ++i) {
  }
  EXPECT_TRUE(page.ended_by_host());
  push.stop();
}

}  // namespace
}  // namespace gscope::localpush
