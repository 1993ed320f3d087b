// What the local push costs over writing straight into ffmpeg: the same frames and sound
// into the same ffmpeg command, once through the page socket and the host, once through a
// plain pipe and socket, as fast as ffmpeg takes them; then the CPU of a push paced at 15 fps.
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "child_process.hpp"
#include "ffmpeg_command.hpp"
#include "local_push.hpp"
#include "localpush_page.hpp"
#include "pipe_writer.hpp"

using namespace gscope;
using namespace gscope::localpush;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
namespace net = boost::asio;
using tcp = net::ip::tcp;

namespace {

constexpr unsigned width = 1280, height = 720, fps = 15;
constexpr std::size_t frame_count = 225;
// 48000 / 15 = 3200 sound samples per frame.
constexpr std::size_t samples_per_frame = 48000 / fps;

// Fifteen distinct frames and sound chunks, reused in turn (index n % 15) for all 225 frames,
// which is 15 s of material at 15 fps.
struct Material {
  std::vector<std::vector<std::uint8_t>> frames;
  std::vector<std::vector<std::uint8_t>> sound;
};

// Removed first: ffmpeg would otherwise ask on its standard input whether to overwrite it.
std::string output_file(const char* name) {
  auto path = std::filesystem::temp_directory_path() / (std::string("gscope-bench-") + name + ".flv");
  std::filesystem::remove(path);
  return path.string();
}

double seconds_since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// User plus system time; RUSAGE_CHILDREN covers only children that have been waited for, so
// ffmpeg's share appears once it has been reaped.
double cpu_seconds(int who) {
  rusage usage{};
  ::getrusage(who, &usage);
  return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

LocalPush make_push() {
  // The origin string here is the same one the page socket in `through_local_push` presents.
  return LocalPush({{"gscope://app"}, [] { return FfmpegSearch{.startable = {"ffmpeg"}}; }});
}

// Sends everything through the host; `pace` waits between frames. Returns when ffmpeg ended.
double through_local_push(const Material& material, bool pace) {
  LocalPush push = make_push();
  // `start` returns the port the page socket connects to.
  unsigned short port = push.start({output_file("push"), width, height, fps});
  auto start = Clock::now();
  {
    test::PageSocket page(port, "gscope://app");
    for (std::size_t n = 0; n < frame_count; ++n) {
      // Each frame's sound chunk goes before its picture, the sound with first argument 1 and the
      // picture with 0.
      page.send(1, material.sound[n % material.sound.size()]);
      page.send(0, material.frames[n % material.frames.size()]);
      // Deadlines are absolute from `start`, so a late frame does not push back later ones: frame
      // 0 waits until 66666 µs, frame 14 until 1 s.
      if (pace) std::this_thread::sleep_until(start + std::chrono::microseconds(1'000'000 * (n + 1) / fps));
    }
    page.close();
  }
  while (push.status() == "running") std::this_thread::sleep_for(5ms);
  double elapsed = seconds_since(start);
  push.stop();
  return elapsed;
}

// The same bytes written by hand: frames into ffmpeg's standard input, sound into its socket.
double through_plain_pipe(const Material& material) {
  net::io_context io;
  unsigned short audio_port = 0;
  {
    // Binding port 0 lets the system choose a free port; the acceptor closes at the end of the
    // block so ffmpeg can listen there itself.
    tcp::acceptor probe(io, {net::ip::make_address_v4("127.0.0.1"), 0});
    audio_port = probe.local_endpoint().port();
  }
  ChildProcess ffmpeg =
      ChildProcess::spawn("ffmpeg", ffmpeg_arguments({output_file("pipe"), width, height, fps}, audio_port),
                          {Stream::Piped, Stream::Discarded, Stream::Discarded});
  UniqueFd input = ffmpeg.take_input();
  auto start = Clock::now();
  std::thread sound([&] {
    tcp::socket socket(io);
    boost::system::error_code error;
    // Retries every 2 ms until ffmpeg is listening; closing first resets the socket after a failed
    // attempt.
    do {
      socket.close(error);
      socket.connect({net::ip::make_address_v4("127.0.0.1"), audio_port}, error);
      if (error) std::this_thread::sleep_for(2ms);
    } while (error);
    // Write errors land in `error` and are not checked.
    for (std::size_t n = 0; n < frame_count; ++n)
      net::write(socket, net::buffer(material.sound[n % material.sound.size()]), error);
  });
  SigpipeBlock block;
  for (std::size_t n = 0; n < frame_count; ++n) {
    const auto& frame = material.frames[n % material.frames.size()];
    write_all(input.get(), frame.data(), frame.size());
  }
  sound.join();
  // Closing standard input gives ffmpeg end of file on the frames, so it finishes and `wait`
  // returns.
  input.reset();
  ffmpeg.wait();
  return seconds_since(start);
}

}  // namespace

int main() {
  Material material;
  for (unsigned i = 0; i < fps; ++i) {
    material.frames.push_back(test::test_frame(width, height, i));
    material.sound.push_back(test::test_sound(i * samples_per_frame, samples_per_frame));
  }
  std::printf("local push bench: %zu frames of %ux%u RGBA with their sound, same ffmpeg command (libx264 veryfast)\n",
              frame_count, width, height);

  double pipe_seconds = through_plain_pipe(material);
  double push_seconds = through_local_push(material, false);
  // Frames per second is 225 divided by the wall time of each run.
  double pipe_fps = frame_count / pipe_seconds;
  double push_fps = frame_count / push_seconds;
  std::printf("%-28s %10s %10s\n", "", "plain pipe", "local push");
  std::printf("%-28s %10.1f %10.1f   (push/pipe %.0f %%, goal >= 90 %%)\n", "throughput, frames/s", pipe_fps, push_fps,
              100.0 * push_fps / pipe_fps);

  // CPU is measured as the difference around the paced run; RUSAGE_SELF includes this process's
  // page-sender thread, as the printed line says.
  double self_before = cpu_seconds(RUSAGE_SELF);
  double children_before = cpu_seconds(RUSAGE_CHILDREN);
  double paced_seconds = through_local_push(material, true);
  double host_cpu = cpu_seconds(RUSAGE_SELF) - self_before;
  double ffmpeg_cpu = cpu_seconds(RUSAGE_CHILDREN) - children_before;
  std::printf(
      "push at 15 fps for %.1f s: host process %.1f %% of a core (page sender included), ffmpeg %.1f %%, "
      "together %.1f %%\n",
      paced_seconds, 100 * host_cpu / paced_seconds, 100 * ffmpeg_cpu / paced_seconds,
      100 * (host_cpu + ffmpeg_cpu) / paced_seconds);
  std::filesystem::remove(output_file("push"));
  std::filesystem::remove(output_file("pipe"));
  return 0;
}
