#pragma once
#include <memory>
#include <string>

#include "feed/ws_connection.hpp"

namespace gscope::standin {

struct shared_state;

// The global feed: the client subscribes and unsubscribes match ids and gets
// {matchId, channel, data} for each; a match in play sends its current state as soon as it
// is subscribed.
asio::awaitable<void> serve_feed(std::shared_ptr<ws_connection> connection, shared_state& state);

// One match's stream of one channel ("live" or "odds"): the payloads alone; the live stream
// starts with the match's current state.
asio::awaitable<void> serve_match_stream(std::shared_ptr<ws_connection> connection,
                                         shared_state& state, std::string match_id,
                                         feed_channel channel);

}  // namespace gscope::standin
