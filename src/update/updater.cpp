#include "updater.hpp"

#include <boost/asio/post.hpp>

#include "build_settings.hpp"
#include "executable_path.hpp"
#include "executable_swap.hpp"
#include "http_fetch.hpp"
#include "minisign.hpp"
#include "update_source.hpp"

namespace gscope::update {
namespace {

constexpr std::size_t max_document_bytes = 1 << 20;
constexpr std::chrono::milliseconds max_check_time{20000};
constexpr std::chrono::milliseconds policy_time{20000};
constexpr std::uint64_t progress_step = 256 * 1024;

// Everything a signature can say before the package is fetched: made by our key, its trusted
// comment intact and naming the manifest's version. A refusal here downloads nothing.
Signature checked_signature(const PublicKey& key, const UpdatePackage& package) {
  Signature signature = read_signature(package.signature);
  if (signature.key_id != key.key_id) throw SignatureError("签名来自另一把密钥（密钥 ID 不同），已拒绝安装");
  verify_trusted_comment(key, signature);
  std::string version = signed_version(signature.trusted_comment);
  if (version.empty()) throw SignatureError("可信注释未写明版本，已拒绝安装");
  if (version != package.version) {
    throw SignatureError("签名的版本是 " + version + "，更新清单提供的是 " + package.version + "，已拒绝安装");
  }
  return signature;
}

template <typename Work>
auto as_command(Work&& work) {
  try {
    return work();
  } catch (const CommandError&) {
    throw;
  } catch (const std::exception& error) {
    throw CommandError(error.what());
  }
}

}  // namespace

UpdaterConfig built_in_updater_config() {
  UpdaterConfig config;
  config.base = [] { return update_base(); };
  config.public_key = std::string(build::update_pubkey);
  config.current_version = std::string(build::version);
  config.platform = std::string(platform_key());
  config.executable = [] { return executable_path(); };
  return config;
}

Updater::Updater(UpdaterConfig config, UpdateEventSink emit) : config_(std::move(config)), emit_(std::move(emit)) {}

Updater::~Updater() {
  stopping_ = true;
  pool_.join();
}

json Updater::check_now(std::chrono::milliseconds time_limit) {
  return as_command([&]() -> json {
    if (time_limit <= std::chrono::milliseconds::zero() || time_limit > max_check_time) time_limit = max_check_time;
    std::string base = config_.base();
    std::string text = fetch(base + "/manifest.json", {time_limit, max_document_bytes}, nullptr, &stopping_, true);
    UpdatePackage package = read_manifest(text, config_.platform, base);
    if (compare_versions(package.version, config_.current_version) <= 0) return nullptr;
    if (package.url.empty()) throw CommandError("更新清单中没有本平台（" + config_.platform + "）的安装包");
    json offer = {{"version", package.version},
                  {"body", package.notes ? json(*package.notes) : json(nullptr)},
                  {"currentVersion", config_.current_version}};
    // A packaged program is offered too, so that the page can name the version to upgrade to.
    std::optional<std::filesystem::path> program = config_.executable();
    offer["packageManaged"] = program && left_to_package_manager(*program, config_.package_database);
    std::lock_guard lock(mutex_);
    std::int64_t handle = next_handle_++;
    offers_.emplace(handle, std::move(package));
    offer["handle"] = handle;
    return offer;
  });
}

void Updater::install_now(std::int64_t handle) {
  as_command([&] {
    UpdatePackage package;
    {
      std::lock_guard lock(mutex_);
      auto found = offers_.find(handle);
      if (found == offers_.end()) throw CommandError("这个更新已失效，请重新检查更新");
      package = found->second;
    }
    if (installing_.exchange(true)) throw CommandError("已有更新正在安装");
    struct Release {
      std::atomic<bool>& flag;
      ~Release() { flag = false; }
    } release{installing_};

    std::optional<std::filesystem::path> program = config_.executable();
    if (!program) throw CommandError("安装失败：无法确定程序自身的路径");
    if (owned_by_package(*program, config_.package_database)) throw CommandError(package_managed_text());
    PublicKey key = read_public_key_setting(config_.public_key);
    Signature signature = checked_signature(key, package);
    ensure_folder_writable(*program);

    // Chunks are reported together, a quarter megabyte at a time: a large package would
    // otherwise send the page thousands of events.
    std::uint64_t unreported = 0;
    auto report = [&] {
      if (unreported > 0) emit_step(handle, {{"event", "Progress"}, {"chunkLength", unreported}});
      unreported = 0;
    };
    DownloadListener listener{
        [&](std::optional<std::uint64_t> length) {
          emit_step(handle, {{"event", "Started"}, {"contentLength", length ? json(*length) : json(nullptr)}});
        },
        [&](std::uint64_t chunk) {
          unreported += chunk;
          if (unreported >= progress_step) report();
        }};
    std::string contents =
        fetch(package.url, {std::chrono::milliseconds(0), config_.max_package_bytes}, &listener, &stopping_);
    report();
    emit_step(handle, {{"event", "Finished"}});
    verify(key, signature, contents);
    replace_executable(*program, contents);
    std::lock_guard lock(mutex_);
    offers_.erase(handle);
  });
}

json Updater::policy_now() {
  // A policy that cannot be read counts as no policy.
  try {
    std::string text =
        fetch(config_.base() + "/policy.json", {policy_time, max_document_bytes}, nullptr, &stopping_, true);
    json document = json::parse(text, nullptr, false);
    if (!document.is_object()) return nullptr;
    json policy = json::object();
    if (auto min = document.find("minVersion"); min != document.end() && min->is_string()) policy["minVersion"] = *min;
    return policy;
  } catch (const std::exception&) {
    return nullptr;
  }
}

void Updater::check(std::chrono::milliseconds time_limit, CommandReply done) {
  boost::asio::post(pool_, [this, time_limit, done = std::move(done)] {
    done(run_handler([&](const json&) { return check_now(time_limit); }, nullptr));
  });
}

void Updater::download_and_install(std::int64_t handle, CommandReply done) {
  boost::asio::post(pool_, [this, handle, done = std::move(done)] {
    done(run_handler(
        [&](const json&) -> json {
          install_now(handle);
          return nullptr;
        },
        nullptr));
  });
}

void Updater::policy(CommandReply done) {
  boost::asio::post(
      pool_, [this, done = std::move(done)] { done(run_handler([&](const json&) { return policy_now(); }, nullptr)); });
}

void Updater::close(std::int64_t handle) {
  std::lock_guard lock(mutex_);
  offers_.erase(handle);
}

void Updater::emit_step(std::int64_t handle, json step) {
  json payload = {{"handle", handle}};
  payload.update(step);
  if (emit_) emit_("updater://progress", payload);
}

}  // namespace gscope::update
