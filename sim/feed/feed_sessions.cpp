/*
 * Runs the two kinds of feed connection: each registers its listener with the shared hub, reads
 * frames until the client closes, then leaves the hub so that no listener pointer outlives its
 * connection. Global-feed frames subscribe or unsubscribe ids; streams take nothing from the
 * client.
 */
#include "feed/feed_sessions.hpp"

#include "feed/feed_frames.hpp"
#include "matchday/live_payloads.hpp"
#include "matchday/match_timeline.hpp"
#include "net/shared_state.hpp"

namespace gscope::standin {

namespace {

void apply_feed_request(feed_listener* listener, const feed_request& request, shared_state& state) {
  sim_seconds now = state.matchday_time.now();
  for (const auto& id : request.ids) {
    if (!request.subscribe) {
      state.feed.unsubscribe(listener, id);
      continue;
    }
    const match_plan* m = state.matchday.find(id);
    // Unknown ids and ones already held or past the listener's limit are skipped, so a repeated
    // subscription sends no second first state.
    if (!m || !state.feed.subscribe(listener, id)) continue;
    if (is_live(phase_at(*m, now)))
      state.feed.send_first(listener, {m->id, feed_channel::live, live_payload(*m, now)});
  }
}

}  // namespace

asio::awaitable<void> serve_feed(std::shared_ptr<ws_connection> connection, shared_state& state) {
  // The pointer stays valid because this coroutine holds connection until after leave.
  feed_listener* listener = connection.get();
  state.feed.join(listener);
  co_await connection->read_until_closed([&](std::string_view text) {
    if (auto request = read_feed_request(text, feed_hub::max_ids_per_listener))
      apply_feed_request(listener, *request, state);
  });
  state.feed.leave(listener);
}

asio::awaitable<void> serve_match_stream(std::shared_ptr<ws_connection> connection,
                                         shared_state& state, std::string match_id,
                                         feed_channel channel) {
  feed_listener* listener = connection.get();
  state.feed.watch(listener, match_id, channel);
  if (channel == feed_channel::live) {
    // take_upgrade confirms the match exists before it starts this stream.
    const match_plan* m = state.matchday.find(match_id);
    state.feed.send_first(listener,
                          {m->id, feed_channel::live, live_payload(*m, state.matchday_time.now())});
  }
  // The stream carries nothing from the client; reading only notices the end.
  co_await connection->read_until_closed([](std::string_view) {});
  state.feed.leave(listener);
}

}  // namespace gscope::standin
