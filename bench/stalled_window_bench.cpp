// A window that stops reading while 2 MB capture frames stream to it for a minute: the
// host's resident memory, every ten seconds, beside what was sent. The reference is the
// host's size before the first frame; bounded means it levels off, whatever was sent.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "support/browser_host.hpp"

int main() {
  using namespace std::chrono_literals;
  using Clock = std::chrono::steady_clock;
  gscope::test::browser_host host;
  gscope::test::bridge_client stalled(host, "/bridge", "widget");  // never reads
  gscope::test::bridge_client feeder(host);
  const std::string message =
      nlohmann::json{
          {"id", 1},
          {"shell", "event.emit"},
          {"args",
           {{"event", "capture://frame"}, {"target", "widget"}, {"payload", std::string(2 * 1024 * 1024, 'A')}}}}
          .dump();
  const long before = host.resident_kb();
  long peak = before;
  long sent = 0;
  std::printf("stalled window, 2 MB frames for 60 s; resident before: %ld MB\n", before / 1024);
  const auto start = Clock::now();
  auto next_report = start + 10s;
  while (Clock::now() - start < 60s) {
    feeder.send_text(message);
    if (!feeder.read_reply(30s)) {
      std::printf("the host stopped answering after %ld frames\n", sent);
      return 1;
    }
    ++sent;
    peak = std::max(peak, host.resident_kb());
    if (Clock::now() >= next_report) {
      std::printf(
          "  %3lld s: %5ld frames (%6ld MB) sent, resident %4ld MB, peak %4ld MB\n",
          static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count()), sent,
          sent * 2, host.resident_kb() / 1024, peak / 1024);
      next_report += 10s;
    }
  }
  std::printf("sent %ld MB; resident %ld MB before, %ld MB at its peak (+%ld MB)\n", sent * 2, before / 1024,
              peak / 1024, (peak - before) / 1024);
  return 0;
}
