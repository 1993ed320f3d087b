// The tests' WHIP receiver as a program, for the desktop check: it prints its URL, then
// rewrites a small JSON file with what each session received until it is ended.
// Usage: whip_test_receiver STATS_FILE
#include <csignal>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <thread>

#include <nlohmann/json.hpp>

#include "whip_receiver.hpp"

namespace {
volatile std::sig_atomic_t ending = 0;
void on_signal(int) { ending = 1; }
}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: whip_test_receiver STATS_FILE\n";
    return 2;
  }
  std::signal(SIGTERM, on_signal);
  std::signal(SIGINT, on_signal);
  gscope::test::WhipReceiver receiver;
  std::cout << receiver.url() << std::endl;
  while (!ending) {
    nlohmann::json sessions = nlohmann::json::array();
    for (const auto& s : receiver.sessions()) {
      sessions.push_back({{"videoCodec", s.video_codec},
                          {"audioCodec", s.audio_codec},
                          {"videoFrames", s.video_frames},
                          {"audioPackets", s.audio_packets},
                          {"deleted", s.deleted}});
    }
    const std::string path = argv[1];
    std::ofstream(path + ".part") << sessions.dump() << '\n';
    std::rename((path + ".part").c_str(), path.c_str());
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  return 0;
}
