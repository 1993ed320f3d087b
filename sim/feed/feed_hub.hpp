#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "matchday/live_tracker.hpp"

namespace gscope::standin {

using shared_text = std::shared_ptr<const std::string>;

// A connection that takes pushes. deliver() only queues and cut() only closes: neither calls
// back into the hub (the connection leaves it later, when its session ends).
class feed_listener {
 public:
  virtual void deliver(shared_text message) = 0;
  virtual void cut() = 0;

 protected:
  ~feed_listener() = default;
};

// How the feeds serve, as the test controls set it: normally; silent (connections stay open
// and answer pings, but carry nothing); or dropped (every connection was cut, and new ones
// are turned away until the feeds are open again).
enum class feed_mode { open, silent, dropped };
std::string_view feed_mode_name(feed_mode mode);

// Who listens to which match: global-feed connections by their subscribed ids, per-match
// streams by their match and channel. A push is serialised once and the same immutable text
// goes to every listener. Single-threaded, like the rest of the server.
class feed_hub {
 public:
  static constexpr std::size_t max_ids_per_listener = 2000;

  // Global feed: a connection joins as it opens, so that it counts (and can be cut) before
  // its first subscription. subscribe() is false when the id was already held or the
  // listener is full.
  void join(feed_listener* l) { feed_ids_.try_emplace(l); }
  bool subscribe(feed_listener* l, const std::string& match_id);
  void unsubscribe(feed_listener* l, const std::string& match_id);
  // Per-match stream of one channel.
  void watch(feed_listener* l, const std::string& match_id, feed_channel channel);
  // Forgets the listener everywhere; call before it goes away.
  void leave(feed_listener* l);

  // Feed listeners get {matchId, channel, data}; stream listeners the data alone.
  void publish(const live_update& update);
  // Sends one update to one listener alone (its first state after subscribing): a feed
  // listener the frame, a stream listener the data.
  void send_first(feed_listener* l, const live_update& update);

  std::size_t listener_count() const { return feed_ids_.size() + stream_of_.size(); }

  feed_mode mode() const { return mode_; }
  // Dropping cuts every connection; the number cut is returned.
  std::size_t set_mode(feed_mode mode);

 private:
  using listeners = std::vector<feed_listener*>;

  static std::string stream_name(const std::string& match_id, feed_channel channel);

  std::unordered_map<std::string, listeners> feed_by_match_;
  std::unordered_map<feed_listener*, std::unordered_set<std::string>> feed_ids_;
  std::unordered_map<std::string, listeners> streams_;  // key: channel and match id
  std::unordered_map<feed_listener*, std::string> stream_of_;
  feed_mode mode_ = feed_mode::open;
};

}  // namespace gscope::standin
