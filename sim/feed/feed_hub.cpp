/*
 * Keeps two pairs of maps in step: match to listeners and listener to ids for the global feed,
 * stream key to listeners and listener to key for per-match streams, so a publish finds its
 * listeners by key and leave undoes a listener's entries without scanning. publish serialises an
 * update once for each kind of listener and shares that text; outside open mode nothing is sent,
 * and dropping cuts every known listener.
 */
#include "feed/feed_hub.hpp"

#include <algorithm>

namespace gscope::standin {

namespace {

void remove_from(std::unordered_map<std::string, std::vector<feed_listener*>>& map,
                 const std::string& key, feed_listener* l) {
  auto found = map.find(key);
  if (found == map.end()) return;
  std::erase(found->second, l);
  // Empty entries are erased so that keys of finished subscriptions do not pile up.
  if (found->second.empty()) map.erase(found);
}

std::string feed_frame(const live_update& update) {
  return json{{"matchId", update.match_id},
              {"channel", channel_name(update.channel)},
              {"data", update.data}}
      .dump();
}

}  // namespace

std::string_view feed_mode_name(feed_mode mode) {
  switch (mode) {
    case feed_mode::open:
      return "open";
    case feed_mode::silent:
      return "silent";
    case feed_mode::dropped:
      return "dropped";
  }
  // Reached only for a value outside the three named modes.
  return "";
}

std::string feed_hub::stream_name(const std::string& match_id, feed_channel channel) {
  // The key is the channel name, a colon, then the match id.
  return std::string(channel_name(channel)) + ":" + match_id;
}

bool feed_hub::subscribe(feed_listener* l, const std::string& match_id) {
  auto& ids = feed_ids_[l];
  // The id set doubles as the duplicate check, so a listener appears at most once in any match's
  // list; operator[] also enrols a listener that never joined.
  if (ids.size() >= max_ids_per_listener || !ids.insert(match_id).second) return false;
  feed_by_match_[match_id].push_back(l);
  return true;
}

void feed_hub::unsubscribe(feed_listener* l, const std::string& match_id) {
  auto found = feed_ids_.find(l);
  if (found == feed_ids_.end() || found->second.erase(match_id) == 0) return;
  remove_from(feed_by_match_, match_id, l);
}

void feed_hub::watch(feed_listener* l, const std::string& match_id, feed_channel channel) {
  std::string key = stream_name(match_id, channel);
  streams_[key].push_back(l);
  stream_of_[l] = std::move(key);
}

void feed_hub::leave(feed_listener* l) {
  if (auto found = feed_ids_.find(l); found != feed_ids_.end()) {
    for (const auto& id : found->second) remove_from(feed_by_match_, id, l);
    feed_ids_.erase(found);
  }
  if (auto found = stream_of_.find(l); found != stream_of_.end()) {
    remove_from(streams_, found->second, l);
    stream_of_.erase(found);
  }
}

void feed_hub::publish(const live_update& update) {
  if (mode_ != feed_mode::open) return;
  if (auto found = feed_by_match_.find(update.match_id); found != feed_by_match_.end()) {
    auto text = std::make_shared<const std::string>(feed_frame(update));
    for (feed_listener* l : found->second) l->deliver(text);
  }
  if (auto found = streams_.find(stream_name(update.match_id, update.channel));
      found != streams_.end()) {
    // Stream listeners get the bare data, a different text from the feed frame above, so it is
    // serialised separately.
    auto text = std::make_shared<const std::string>(update.data.dump());
    for (feed_listener* l : found->second) l->deliver(text);
  }
}

void feed_hub::send_first(feed_listener* l, const live_update& update) {
  if (mode_ != feed_mode::open) return;
  bool stream = stream_of_.contains(l);
  l->deliver(std::make_shared<const std::string>(stream ? update.data.dump() : feed_frame(update)));
}

std::size_t feed_hub::set_mode(feed_mode mode) {
  mode_ = mode;
  if (mode != feed_mode::dropped) return 0;
  // Collected first: a cut connection leaves the hub only when its session ends, but nothing
  // here may rely on that.
  std::vector<feed_listener*> all;
  for (const auto& [l, ids] : feed_ids_) all.push_back(l);
  for (const auto& [l, name] : stream_of_) all.push_back(l);
  for (feed_listener* l : all) l->cut();
  return all.size();
}

}  // namespace gscope::standin
