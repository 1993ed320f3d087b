// The host's WHIP push against a real WebRTC receiver over loopback: the page's frames and
// sound go in through the push's socket, H.264 and Opus arrive at the receiver, statuses come
// out as events, and every way the endpoint or the page can fail ends the push with its text
// and the session's DELETE.
#include <gtest/gtest.h>

#include <condition_variable>
#include <regex>
#include <thread>

#include "localpush_page.hpp"
#include "support/refusing_port.hpp"
#include "whip/whip_receiver.hpp"
#include "whip_push.hpp"

namespace gscope::whip {
namespace {

using namespace std::chrono_literals;
using test::Answering;
using test::WhipReceiver;

// 640×360 at 15 fps; send_media paces one frame per 1000/15 ≈ 66.7 ms, and the tests' expected
// counts are derived from fps.
constexpr unsigned width = 640, height = 360, fps = 15;
// The only origin the push accepts for its page socket; any other origin is refused at connect.
const std::string page_origin = "gscope://app";

// The statuses a push emitted, in order, with a wait for a phase.
class Events {
 public:
  void add(const json& status) {
    std::lock_guard lock(mutex_);
    list_.push_back(status);
    // notify_all wakes every waiting wait_for so each rescans the whole list.
    changed_.notify_all();
  }
  // The first status of `phase` within `limit`, or null.
  json wait_for(const std::string& phase, std::chrono::seconds limit) {
    std::unique_lock lock(mutex_);
    json found;
    // The predicate scans from the start each time, so a status added before the wait began is
    // still found; if the limit passes, found stays null.
    changed_.wait_for(lock, limit, [&] {
      for (const json& status : list_) {
        // The comma operator stores the status, then yields true to end the wait.
        if (status["phase"] == phase) return (found = status), true;
      }
      return false;
    });
    return found;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<json> list_;
};

// Polls every 50 ms until the limit, then checks once more after the deadline so a condition met
// at the last moment still counts.
template <typename Condition>
bool eventually(Condition condition, std::chrono::seconds limit = 20s) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < deadline) {
    if (condition()) return true;
    std::this_thread::sleep_for(50ms);
  }
  return condition();
}

class WhipPushTest : public ::testing::Test {
 protected:
  WhipPush push_{
      WhipPushSettings{{page_origin}, [this](const json& s) { events_.add(s); }, &shared_http_client(), 15s}};
  Events events_;

  WhipRequest request(const std::string& url, std::optional<std::string> bearer = std::nullopt) {
    return {url, std::move(bearer), nullptr, width, height, fps};
  }

  // The page's sender: a frame and its sound every 1/15 s on the wall clock, for `frames`.
  static void send_media(test::PageSocket& page, unsigned frames) {
    const auto start = std::chrono::steady_clock::now();
    for (unsigned i = 0; i < frames; ++i) {
      // Sound offsets advance by 3200 per frame, so at 15 fps they cover 48000 per second. A
      // failed send, as when the host closed the socket, ends the sender early.
      if (!page.send(1, test::test_sound(std::size_t(i) * 3200, 3200))) return;
      if (!page.send(0, test::test_frame(width, height, i))) return;
      // Sleeps until the i-th tick from the start instead of a fixed pause, so time spent sending
      // does not make the stream drift.
      std::this_thread::sleep_until(start + i * 1000ms / fps);
    }
  }
};

TEST_F(WhipPushTest, PublishesConstrainedBaselineH264AndOpusThenEndsTheSession) {
  WhipReceiver receiver;
  // start returns the port the page connects to; the offer has already been posted when it
  // returns, as the next assertion relies on.
  const unsigned short port = push_.start(request(receiver.url(), "stream-key"));
  ASSERT_EQ(receiver.sessions().size(), 1u);
  const test::ReceivedSession offered = receiver.sessions()[0];
  EXPECT_EQ(offered.authorization, "Bearer stream-key");
  // Constrained baseline: profile 0x42 with constraint_set1 (0x40) in the second byte.
  std::smatch profile;
  ASSERT_TRUE(std::regex_search(offered.offer, profile, std::regex("profile-level-id=42([0-9a-fA-F]{2})")));
  // For example profile-level-id=42e01f captures e0, which has the 0x40 bit set.
  EXPECT_TRUE(std::stoi(profile[1], nullptr, 16) & 0x40) << offered.offer;
  EXPECT_NE(offered.offer.find("OPUS/48000/2"), std::string::npos);

  test::PageSocket page(port, page_origin);
  // Sends 4 s of media: 60 frames.
  std::thread sender([&] { send_media(page, 4 * fps); });
  const json live = events_.wait_for("live", 20s);
  ASSERT_FALSE(live.is_null());
  EXPECT_EQ(live["codec"], "h264");
  EXPECT_EQ(live["message"], "推流中（WebRTC）");
  EXPECT_TRUE(live["startedAt"].is_number());
  EXPECT_EQ(live["port"], port);
  // Waits for at least 2 s of frames (30) and 50 sound packets out of the 4 s sent.
  EXPECT_TRUE(eventually([&] {
    auto s = receiver.sessions()[0];
    return s.video_frames >= 2 * fps && s.audio_packets >= 50;
  })) << receiver.sessions()[0].video_frames
      << " frames, " << receiver.sessions()[0].audio_packets << " sound";
  sender.join();
  const test::ReceivedSession got = receiver.sessions()[0];
  EXPECT_EQ(got.video_codec, "H264");
  EXPECT_EQ(got.audio_codec, "OPUS");

  push_.stop();
  // Checked straight after stop(), so the DELETE must have been answered by the time stop()
  // returns.
  EXPECT_TRUE(receiver.sessions()[0].deleted);
  EXPECT_FALSE(events_.wait_for("stopped", 1s).is_null());
  // A stopped push reports no status.
  EXPECT_TRUE(push_.status().is_null());
}

TEST_F(WhipPushTest, ARefusedHandshakeFailsTheStartWithTheStudiosText) {
  struct Case {
    Answering answering;
    std::string text;
    bool session_deleted;  // a session the endpoint opened is ended again
  };
  // Only WithoutVideo gets as far as the endpoint opening a session, so only there is a DELETE
  // expected.
  const Case cases[] = {
      {Answering::NotFoundWithBody, "WHIP 握手失败 HTTP 404：no such stream", false},
      {Answering::ErrorWithoutBody, "WHIP 握手失败 HTTP 503", false},
      {Answering::NotSdp, "WHIP 应答不是有效的 SDP", false},
      {Answering::WithoutVideo, "WHIP 应答缺少可用的音视频媒体段（需 H264/VP8 视频与 Opus 音频）", true},
  };
  // One push_ serves every case in turn, so each failed start must leave it idle, with a null
  // status, for the next.
  for (const Case& c : cases) {
    WhipReceiver receiver(c.answering);
    try {
      push_.start(request(receiver.url()));
      ADD_FAILURE() << c.text << ": the start succeeded";
    } catch (const CommandError& error) {
      EXPECT_EQ(std::string(error.what()), c.text);
    }
    EXPECT_TRUE(push_.status().is_null()) << c.text;
    if (c.session_deleted) EXPECT_TRUE(eventually([&] { return receiver.sessions().at(0).deleted; }, 2s)) << c.text;
  }
  // A port where nothing accepts gives the connection-failure text.
  test::refusing_port refusing;
  try {
    push_.start(request("http://127.0.0.1:" + std::to_string(refusing.port()) + "/whip"));
    ADD_FAILURE() << "a refused connection started a push";
  } catch (const CommandError& error) {
    EXPECT_EQ(std::string(error.what()), "WHIP 握手失败：无法连接（请检查网络与地址）");
  }
}

TEST_F(WhipPushTest, TheAgentsProxyGetsTheBearerInItsEnvelopeAndNoDelete) {
  WhipReceiver proxy(Answering::ProxyEnvelope);
  const unsigned short port = push_.start(request(proxy.url(), "webrtc://push.example/live/key"));
  EXPECT_EQ(proxy.sessions().at(0).proxy_bearer, "webrtc://push.example/live/key");
  test::PageSocket page(port, page_origin);
  std::thread sender([&] { send_media(page, 2 * fps); });
  EXPECT_FALSE(events_.wait_for("live", 20s).is_null());
  sender.join();
  push_.stop();
  // The one request is the POST: stopping a proxied push sends no DELETE.
  EXPECT_EQ(proxy.requests(), 1u);
}

TEST_F(WhipPushTest, OnlyTheApplicationsPageFeedsThePushAndItsGoingEndsThePush) {
  WhipReceiver receiver;
  const unsigned short port = push_.start(request(receiver.url()));
  // A page socket from another origin is refused at connect, so its constructor throws.
  EXPECT_THROW(test::PageSocket(port, "http://evil.example"), boost::system::system_error);
  {
    test::PageSocket page(port, page_origin);
    send_media(page, fps);
    // Closing the page after 1 s of media must end the push on its own.
    page.close();
  }
  const json stopped = events_.wait_for("stopped", 5s);
  ASSERT_FALSE(stopped.is_null()) << "a push without its page kept running";
  EXPECT_TRUE(eventually([&] { return receiver.sessions()[0].deleted; }, 5s));
}

TEST_F(WhipPushTest, AFrameOfAnotherSizeEndsThePush) {
  WhipReceiver receiver;
  const unsigned short port = push_.start(request(receiver.url()));
  test::PageSocket page(port, page_origin);
  // One row short of the size the push was started with.
  page.send(0, test::test_frame(width, height - 1, 0));
  EXPECT_TRUE(page.ended_by_host());
  const json failed = events_.wait_for("failed", 5s);
  ASSERT_FALSE(failed.is_null());
  EXPECT_EQ(failed["message"], "收到的画面尺寸与推流不符，推流已停止");
  EXPECT_TRUE(eventually([&] { return receiver.sessions()[0].deleted; }, 5s));
}

// The answer has no candidates, so ICE can never connect.
TEST_F(WhipPushTest, AnIceFailureFailsThePushAndEndsTheSession) {
  WhipReceiver receiver(Answering::Unreachable);
  const unsigned short port = push_.start(request(receiver.url()));
  test::PageSocket page(port, page_origin);
  std::thread sender([&] { send_media(page, 2 * fps); });
  // 60 s, since only the push's own connection limit can end a push whose answer has no
  // candidates.
  const json failed = events_.wait_for("failed", 60s);
  sender.join();
  ASSERT_FALSE(failed.is_null());
  EXPECT_EQ(failed["message"], "WebRTC 连接失败（请检查网络与 SRS 安全组后手动重试）");
  EXPECT_TRUE(eventually([&] { return receiver.sessions()[0].deleted; }, 5s));
}

}  // namespace
}  // namespace gscope::whip
