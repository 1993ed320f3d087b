// The capture commands on a real desktop (Xvfb, openbox, a PulseAudio of the test's own, set
// up by capture/with_desktop.sh): a test window is listed, captured with its pixels and its
// sound, and its closing is reported; stopping with nothing running succeeds.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <turbojpeg.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <future>
#include <mutex>
#include <optional>

#include "base64.hpp"
#include "command_dispatcher.hpp"
#include "command_table.hpp"

extern char** environ;

namespace gscope {
namespace {

using namespace std::chrono_literals;

// The shell as the capture sees it: every emitted event is kept for the test to look at.
class RecordingShell final : public ShellControl {
 public:
  void emit(std::string_view event, const json& payload) override {
    std::lock_guard lock(mutex_);
    events_.emplace_back(std::string(event), payload);
    changed_.notify_all();
  }
  void exit(int) override { ADD_FAILURE() << "unexpected exit"; }
  void release_single_instance() override {}
  ShutdownSteps& shutdown_steps() override { return steps_; }

  // The first event named `event` (from index `from` on) that `accept` takes, within 10 s.
  std::optional<json> wait_for(const std::string& event, std::function<bool(const json&)> accept = nullptr,
                               std::size_t from = 0) {
    std::unique_lock lock(mutex_);
    std::optional<json> found;
    changed_.wait_for(lock, 10s, [&] {
      for (std::size_t i = from; i < events_.size(); ++i)
        if (events_[i].first == event && (!accept || accept(events_[i].second))) {
          found = events_[i].second;
          return true;
        }
      return false;
    });
    return found;
  }
  std::vector<json> all(const std::string& event) {
    std::lock_guard lock(mutex_);
    std::vector<json> found;
    for (const auto& [name, payload] : events_)
      if (name == event) found.push_back(payload);
    return found;
  }
  std::size_t count() {
    std::lock_guard lock(mutex_);
    return events_.size();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::pair<std::string, json>> events_;
  ShutdownSteps steps_;
};

// One run of the test window program, ended (and reaped) when the object goes.
class TestWindow {
 public:
  explicit TestWindow(std::vector<std::string> args) {
    args.insert(args.begin(), GSCOPE_TEST_WINDOW_PATH);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, argv[0], nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
  }
  ~TestWindow() { close(); }
  void signal(int number) { kill(pid_, number); }
  void close() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_ = -1;
};

class CaptureSessionTest : public ::testing::Test {
 protected:
  CommandOutcome call(const std::string& name, const json& args = json::object()) {
    std::promise<CommandOutcome> done;
    dispatcher_.dispatch(name, args, [&](CommandOutcome outcome) { done.set_value(std::move(outcome)); });
    return done.get_future().get();
  }
  // The listed entry titled `title`, once the window manager shows it (within 5 s).
  std::optional<json> listed(const std::string& title) {
    for (auto end = std::chrono::steady_clock::now() + 5s; std::chrono::steady_clock::now() < end;) {
      const CommandOutcome list = call("capture_list_windows");
      EXPECT_TRUE(list.ok) << list.error;
      if (!list.ok) return std::nullopt;
      for (const json& entry : list.value)
        if (entry["title"] == title) return entry;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  RecordingShell shell_;
  std::unique_ptr<CredentialStore> credentials_ = make_platform_credential_store();
  CommandRegistry registry_ = build_command_registry(shell_, *credentials_);
  boost::asio::thread_pool pool_{1};
  CommandDispatcher dispatcher_{registry_, pool_};
};

TEST_F(CaptureSessionTest, StoppingWithNothingRunningSucceedsAndMissingWindowsAreNamed) {
  EXPECT_EQ(call("capture_permission_recheck").value, true);
  for (const char* stop : {"capture_stop", "capture_audio_stop"}) {
    const CommandOutcome outcome = call(stop);
    EXPECT_TRUE(outcome.ok) << stop << ": " << outcome.error;
    EXPECT_TRUE(outcome.value.is_null());
  }
  for (const char* start : {"capture_start", "capture_audio_start"}) {
    const CommandOutcome outcome = call(start, {{"windowId", 0x7ffffff0u}});
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error, "窗口不存在或已关闭，请刷新窗口列表");
  }
  EXPECT_EQ(shell_.count(), 0u);
}

// The sound of several blocks, left channel only.
std::vector<double> left_channel(const std::vector<json>& blocks) {
  std::vector<double> samples;
  for (const json& block : blocks) {
    const auto pcm = std::get<std::string>(base64_decode(block["data"].get<std::string>()));
    for (std::size_t i = 0; i + 3 < pcm.size(); i += 4)
      samples.push_back(
          static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[i]) | static_cast<std::uint8_t>(pcm[i + 1]) << 8));
  }
  return samples;
}

// The power of one frequency in a stretch of sound (Goertzel over a Hann window, so that a
// strong tone does not leak into the frequencies beside it).
double tone_power(const std::vector<double>& samples, double hertz) {
  const double coefficient = 2 * std::cos(2 * M_PI * hertz / 48000);
  double s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    const double window = 0.5 - 0.5 * std::cos(2 * M_PI * i / samples.size());
    const double s0 = window * samples[i] + coefficient * s1 - s2;
    s2 = s1, s1 = s0;
  }
  return s1 * s1 + s2 * s2 - coefficient * s1 * s2;
}

struct Rgb {
  int r, g, b;
};

TEST_F(CaptureSessionTest, CapturesAListedWindowWithItsSoundUntilItCloses) {
  // A plays 440 Hz from the start; B plays 1000 Hz only once told, while it is captured.
  TestWindow second({"采集测试 B", "--tone", "1000", "--tone-on-signal"});
  TestWindow window({"采集测试 A", "--tone", "440"});
  const auto entry = listed("采集测试 A");
  ASSERT_TRUE(entry) << "the test window was not listed";
  ASSERT_TRUE(listed("采集测试 B"));
  EXPECT_EQ((*entry)["app"], "GscopeTestWindow");
  EXPECT_EQ((*entry)["width"], 320);
  EXPECT_EQ((*entry)["height"], 200);
  // Same application: ordered by title.
  const json all = call("capture_list_windows").value;
  std::vector<std::string> titles;
  for (const json& e : all)
    if (e["app"] == "GscopeTestWindow") titles.push_back(e["title"]);
  EXPECT_EQ(titles, (std::vector<std::string>{"采集测试 A", "采集测试 B"}));

  const json id = {{"windowId", (*entry)["id"]}};
  const CommandOutcome started = call("capture_start", id);
  ASSERT_TRUE(started.ok) << started.error;
  const auto status = shell_.wait_for("capture://status");
  ASSERT_TRUE(status);
  EXPECT_EQ(*status, (json{{"audioAvailable", true}, {"w", 320}, {"h", 200}}));

  const auto frame = shell_.wait_for("capture://frame");
  ASSERT_TRUE(frame);
  EXPECT_EQ((*frame)["seq"], 0);
  EXPECT_EQ((*frame)["w"], 320);
  EXPECT_EQ((*frame)["h"], 200);
  const auto jpeg = std::get<std::string>(base64_decode((*frame)["data"].get<std::string>()));
  std::unique_ptr<void, int (*)(tjhandle)> decoder(tjInitDecompress(), tjDestroy);
  std::vector<std::uint8_t> rgb(320 * 200 * 3);
  ASSERT_EQ(tjDecompress2(decoder.get(), reinterpret_cast<const unsigned char*>(jpeg.data()), jpeg.size(), rgb.data(),
                          320, 0, 200, TJPF_RGB, 0),
            0);
  const Rgb bands[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}};
  for (int band = 0; band < 4; ++band) {
    const std::uint8_t* p = &rgb[(100 * 320 + band * 80 + 40) * 3];
    EXPECT_NEAR(p[0], bands[band].r, 6) << "band " << band;
    EXPECT_NEAR(p[1], bands[band].g, 6) << "band " << band;
    EXPECT_NEAR(p[2], bands[band].b, 6) << "band " << band;
  }

  // The tone (amplitude one half) is heard, not silence.
  const auto loud = [](const json& payload) {
    const auto pcm = std::get<std::string>(base64_decode(payload["data"].get<std::string>()));
    double sum = 0;
    for (std::size_t i = 0; i + 1 < pcm.size(); i += 2) {
      const auto s =
          static_cast<std::int16_t>(static_cast<std::uint8_t>(pcm[i]) | static_cast<std::uint8_t>(pcm[i + 1]) << 8);
      sum += double(s) * s;
    }
    return pcm.size() >= 4 && std::sqrt(sum / (pcm.size() / 2)) > 8000;
  };
  EXPECT_TRUE(shell_.wait_for("capture://audio", loud)) << "no sound of the window arrived";
  EXPECT_EQ(shell_.wait_for("capture://audio").value()["seq"], 0);

  // The extra audio source on the second window runs beside the capture, and takes up its
  // sound stream once it appears, without the first window's tone.
  const CommandOutcome audio = call("capture_audio_start", {{"windowId", (*listed("采集测试 B"))["id"]}});
  ASSERT_TRUE(audio.ok) << audio.error;
  EXPECT_EQ(audio.value, true);
  second.signal(SIGUSR1);
  ASSERT_TRUE(shell_.wait_for("capture://audio2", loud)) << "no sound on the extra source";
  std::this_thread::sleep_for(200ms);
  const std::vector<double> heard = left_channel(shell_.all("capture://audio2"));
  EXPECT_GT(tone_power(heard, 1000), 100 * tone_power(heard, 440)) << "the extra source hears the other window";

  window.close();
  const auto error = shell_.wait_for("capture://error");
  ASSERT_TRUE(error);
  EXPECT_EQ((*error)["message"], "窗口采集已中断：窗口已关闭");
  second.close();
  const auto audio_error = shell_.wait_for("capture://audio2-error");
  ASSERT_TRUE(audio_error);
  EXPECT_EQ((*audio_error)["message"], "音频源采集已中断：窗口已关闭");

  EXPECT_TRUE(call("capture_stop").ok);
  EXPECT_TRUE(call("capture_audio_stop").ok);
  // A closed window cannot be started on, and nothing runs afterwards.
  EXPECT_EQ(call("capture_start", id).error, "窗口不存在或已关闭，请刷新窗口列表");
  const std::size_t before = shell_.count();
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(shell_.count(), before);
}

TEST_F(CaptureSessionTest, ClosingTheMainWindowEndsTheCapture) {
  TestWindow window({"采集测试 C"});
  const auto entry = listed("采集测试 C");
  ASSERT_TRUE(entry);
  ASSERT_TRUE(call("capture_start", {{"windowId", (*entry)["id"]}}).ok);
  ASSERT_TRUE(shell_.wait_for("capture://frame"));
  shell_.shutdown_steps().run();
  const std::size_t after = shell_.count();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(shell_.count(), after) << "frames still arrive after the close";
}

}  // namespace
}  // namespace gscope
