#pragma once
#include <cstddef>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "matchday/live_tracker.hpp"

namespace gscope::standin {

using shared_text = std::shared_ptr<const std::string>;

// A connection that takes pushes. deliver() only queues: it never calls back into the hub.
class feed_listener {
 public:
  virtual void deliver(shared_text message) = 0;

 protected:
  ~feed_listener() = default;
};

// Who listens to which match: global-feed connections by their subscribed ids, per-match
// streams by their match and channel. A push is serialised once and the same immutable text
// goes to every listener. Single-threaded, like the rest of the server.
class feed_hub {
 public:
  static constexpr std::size_t max_ids_per_listener = 2000;

  // Global feed. subscribe() is false when the id was already held or the listener is full.
  bool subscribe(feed_listener* l, const std::string& match_id);
  void unsubscribe(feed_listener* l, const std::string& match_id);
  // Per-match stream of one channel.
  void watch(feed_listener* l, const std::string& match_id, feed_channel channel);
  // Forgets the listener everywhere; call before it goes away.
  void leave(feed_listener* l);

  // Feed listeners get {matchId, channel, data}; stream listeners the data alone.
  void publish(const live_update& update);
  // Sends one update to one feed listener (its first state after subscribing).
  static void send_feed_frame(feed_listener* l, const live_update& update);

  std::size_t listener_count() const { return feed_ids_.size() + stream_of_.size(); }

 private:
  using listeners = std::vector<feed_listener*>;

  static std::string stream_name(const std::string& match_id, feed_channel channel);

  std::unordered_map<std::string, listeners> feed_by_match_;
  std::unordered_map<feed_listener*, std::unordered_set<std::string>> feed_ids_;
  std::unordered_map<std::string, listeners> streams_;  // key: channel and match id
  std::unordered_map<feed_listener*, std::string> stream_of_;
};

}  // namespace gscope::standin
