// The application's updater, a shell facility the page reaches through the shell-operation
// table: check the manifest for a newer version, download its package with progress, check
// its minisign signature against the built-in key, put it in place of the program, restart.
// Slow work runs on the updater's own two threads; answers and events may come from them.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include <boost/asio/thread_pool.hpp>

#include "command.hpp"
#include "command_dispatcher.hpp"
#include "package_ownership.hpp"
#include "update_manifest.hpp"

namespace gscope::update {

struct UpdaterConfig {
  std::function<std::string()> base;  // the update base, read on each use
  std::string public_key;             // Base64 of the two-line minisign public-key file
  std::string current_version;
  std::string platform;  // the manifest's key for this build
  // The program an update replaces (nothing: unknown).
  std::function<std::optional<std::filesystem::path>()> executable;
  // Where dpkg lists the files of installed packages: a program listed there is not replaced.
  std::filesystem::path package_database = dpkg_info_folder;
  std::size_t max_package_bytes = 256u << 20;
};

// The configuration of this build: the update base, the built-in key, this version, the
// running program.
UpdaterConfig built_in_updater_config();

// Where a download's steps go: the event name and its payload {handle, event, …}.
using UpdateEventSink = std::function<void(std::string_view event, const json& payload)>;

class Updater {
 public:
  Updater(UpdaterConfig config, UpdateEventSink emit);
  ~Updater();
  Updater(const Updater&) = delete;
  Updater& operator=(const Updater&) = delete;

  // The shell operations; `done` is called exactly once, from an updater thread.
  void check(std::chrono::milliseconds time_limit, CommandReply done);
  void download_and_install(std::int64_t handle, CommandReply done);
  void policy(CommandReply done);
  // Forgets an offer; an unknown handle is ignored.
  void close(std::int64_t handle);

  // The same work on the caller's thread, throwing CommandError (for the tests and the above).
  json check_now(std::chrono::milliseconds time_limit);
  void install_now(std::int64_t handle);
  json policy_now();

 private:
  void emit_step(std::int64_t handle, json step);

  UpdaterConfig config_;
  UpdateEventSink emit_;
  std::mutex mutex_;
  std::map<std::int64_t, UpdatePackage> offers_;
  std::int64_t next_handle_ = 1;
  std::atomic<bool> installing_{false};
  std::atomic<bool> stopping_{false};
  boost::asio::thread_pool pool_{2};
};

}  // namespace gscope::update
