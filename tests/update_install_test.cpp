// The updater end to end against the stand-in's update server: a signed package replaces a
// copy of a small program in a temporary folder (never this build's own binary) by an atomic
// rename, with its download steps reported; every refusal leaves the program and its folder
// exactly as they were; a folder that cannot be written fails before anything is fetched. A
// server that moved its files is followed, a few hops at most.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>

#include <mutex>
#include <set>

#include <nlohmann/json.hpp>

#include "base64.hpp"
#include "support/signing_keys.hpp"
#include "support/standin_process.hpp"
#include "updater.hpp"

namespace gscope::update {
namespace {

using test::read_text;
using test::signing_key;
using test::temp_folder;
using test::write_text;
namespace fs = std::filesystem;

// Collects names only, one level deep. The tests compare it with {"GOALSCOPE-CN"} to show that no
// temporary or leftover file sits beside the program.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

std::string run_program(const fs::path& program, const std::string& argument) {
  // The path is single-quoted for the shell that popen runs, so it must not itself contain a
  // single quote. The result is the program's standard output, or "" when popen fails.
  std::string command = "'" + program.string() + "' " + argument;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "";
  std::string out;
  char buffer[256];
  while (std::size_t n = fread(buffer, 1, sizeof buffer, pipe)) out.append(buffer, n);
  pclose(pipe);
  return out;
}

class UpdateInstallTest : public ::testing::Test {
 protected:
  UpdateInstallTest()
      : key_(folder_.path() / "key"),
        served_(folder_.path() / "served"),
        app_(folder_.path() / "app"),
        standin_({"--test-routes", "--update-dir", served_.string()}) {
    fs::create_directories(app_);
    fs::create_directories(served_);
    // The running program is a copy of `true`; the update is `echo`, so that it shows.
    program_ = app_ / "GOALSCOPE-CN";
    fs::copy_file("/bin/true", program_);
    package_ = served_ / "GOALSCOPE-CN-0.7.0";
    fs::copy_file("/bin/echo", package_);
  }

  // Publishes the manifest for `version` with `signature` (the package's .minisig text).
  void publish(const std::string& version, const std::string& signature,
               const std::string& url = "GOALSCOPE-CN-0.7.0") {
    nlohmann::json manifest = {{"version", version},
                               {"notes", "赛程面板更快"},
                               {"platforms",
                                {{"linux-x86_64", {{"url", url}, {"signature", signature}}},
                                 {"linux-aarch64", {{"url", url}, {"signature", signature}}}}}};
    write_text(served_ / "manifest.json", manifest.dump());
  }

  void serve(const std::string& mode_body) {
    // mode_body is pasted inside single quotes on a shell command line, so it must be JSON without
    // a single quote.
    std::string command = "curl -s -o /dev/null -X POST -H 'Content-Type: application/json' -d '" + mode_body + "' " +
                          standin_.api_base() + "/__test/update/serving";
    test::run_or_throw(command);
  }

  // `below` the update base: a folder of the stand-in that redirects ("/moved") or nothing.
  UpdaterConfig config(const std::string& below = "") {
    UpdaterConfig config;
    config.base = [base = standin_.base_url() + "/update/assistant-cn" + below] { return base; };
    config.public_key = base64_encode(key_.public_text());
    // 0.6.0 is below 0.7.0, so published manifests are offers unless a test publishes an equal or
    // older version.
    config.current_version = "0.6.0";
    config.platform = "linux-x86_64";
    config.executable = [program = program_] { return std::optional<fs::path>(program); };
    return config;
  }

  // Checks, then downloads and installs; returns the error text ("" on success).
  std::string check_and_install(Updater& updater) {
    try {
      json offer = updater.check_now(std::chrono::milliseconds(20000));
      // A missing offer yields "no update". That text contains none of the expected refusals, so
      // such a case still fails. Only CommandError becomes text; other exceptions reach gtest.
      if (offer.is_null()) return "no update";
      updater.install_now(offer.at("handle").get<std::int64_t>());
      return "";
    } catch (const CommandError& error) {
      return error.what();
    }
  }

  temp_folder folder_;
  signing_key key_;
  fs::path served_;
  fs::path app_;
  fs::path program_;
  fs::path package_;
  test::standin_process standin_;
  // The progress callback appends to steps_ only while holding this lock.
  std::mutex steps_mutex_;
  std::vector<json> steps_;
};

TEST_F(UpdateInstallTest, AGoodUpdateReplacesTheProgramAtomicallyAndReportsItsDownload) {
  // Both passes share one fixture, so the program is first restored from /bin/true. The pass
  // without a length also signs with the legacy algorithm (the last argument of sign), so each
  // algorithm is installed once.
  for (bool send_length : {true, false}) {
    SCOPED_TRACE(send_length ? "with a length" : "without a length");
    fs::remove(program_);
    fs::copy_file("/bin/true", program_);
    publish("0.7.0", key_.sign(package_, "timestamp:1 file:GOALSCOPE-CN version:0.7.0", !send_length));
    serve(send_length ? R"({"length":true,"bytesPerSecond":0})" : R"({"length":false,"bytesPerSecond":0})");
    steps_.clear();
    Updater updater(config(), [&](std::string_view event, const json& payload) {
      EXPECT_EQ(event, "updater://progress");
      std::lock_guard lock(steps_mutex_);
      steps_.push_back(payload);
    });
    json offer = updater.check_now(std::chrono::milliseconds(20000));
    ASSERT_FALSE(offer.is_null());
    EXPECT_EQ(offer.at("version"), "0.7.0");
    EXPECT_EQ(offer.at("body"), "赛程面板更快");
    EXPECT_EQ(offer.at("currentVersion"), "0.6.0");

    // Whoever still holds the old program keeps reading the old program: it was renamed
    // over, never rewritten in place.
    int old_fd = open(program_.c_str(), O_RDONLY);
    // The descriptor opened before install_now still refers to the old file after a rename.
    // Reading /bin/true's bytes from it afterwards shows that the old file was never written over.
    struct stat before {};
    fstat(old_fd, &before);
    updater.install_now(offer.at("handle").get<std::int64_t>());
    std::string old_bytes(static_cast<std::size_t>(before.st_size), '\0');
    EXPECT_EQ(pread(old_fd, old_bytes.data(), old_bytes.size(), 0), before.st_size);
    close(old_fd);
    EXPECT_EQ(old_bytes, read_text("/bin/true"));

    EXPECT_EQ(read_text(program_), read_text(package_));
    EXPECT_EQ(listing(app_), std::set<std::string>{"GOALSCOPE-CN"});
    // The new program gets the mode the old one had, which was copied from /bin/true.
    EXPECT_EQ(fs::status(program_).permissions(), fs::status("/bin/true").permissions());
    EXPECT_EQ(run_program(program_, "新版本"), "新版本\n");

    // Expects Started, at least one Progress step and Finished. Started carries the offer's
    // handle, and it carries the full size only when the server sent a length.
    ASSERT_GE(steps_.size(), 3u);
    EXPECT_EQ(steps_.front().at("event"), "Started");
    EXPECT_EQ(steps_.front().at("handle"), offer.at("handle"));
    if (send_length) {
      EXPECT_EQ(steps_.front().at("contentLength"), fs::file_size(package_));
    } else {
      EXPECT_TRUE(steps_.front().at("contentLength").is_null());
    }
    EXPECT_EQ(steps_.back().at("event"), "Finished");
    std::uint64_t downloaded = 0;
    // Every step between the first and the last must be Progress, and their chunk lengths must add
    // up to the package size.
    for (std::size_t i = 1; i + 1 < steps_.size(); ++i) {
      EXPECT_EQ(steps_[i].at("event"), "Progress");
      downloaded += steps_[i].at("chunkLength").get<std::uint64_t>();
    }
    EXPECT_EQ(downloaded, fs::file_size(package_));
  }
}

TEST_F(UpdateInstallTest, RefusedUpdatesWriteNothing) {
  signing_key other(folder_.path() / "other");
  std::string good = key_.sign(package_, "timestamp:1 version:0.7.0");
  std::string edited = good;
  // "timestamp:1" is 11 characters, so only the trusted comment changes while its signature stays
  // the same.
  edited.replace(edited.find("timestamp:1"), 11, "timestamp:2");
  // Each case pairs a signature with a serving mode. Only "altered file" changes the bytes served;
  // the others differ in key or trusted comment. refusal is a part that the error text must
  // contain.
  struct Case {
    const char* name;
    std::string signature;
    std::string serving;
    const char* refusal;
  } cases[] = {
      {"altered file", good, R"({"alter":true})", "更新包与签名不符，已拒绝安装"},
      {"another key", other.sign(package_, "timestamp:1 version:0.7.0"), "{}", "密钥 ID 不同"},
      {"edited trusted comment", edited, "{}", "可信注释与其签名不符"},
      {"signed for another version", key_.sign(package_, "timestamp:1 version:0.6.9"), "{}",
       "签名的版本是 0.6.9，更新清单提供的是 0.7.0"},
      {"no signed version", key_.sign(package_, "timestamp:1"), "{}", "可信注释未写明版本"},
  };
  // Read once: every case must leave the program byte for byte as it was, and alone in its folder.
  const std::string original = read_text(program_);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    publish("0.7.0", c.signature);
    serve(c.serving);
    Updater updater(config(), nullptr);
    std::string error = check_and_install(updater);
    EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
    EXPECT_EQ(read_text(program_), original);
    EXPECT_EQ(listing(app_), std::set<std::string>{"GOALSCOPE-CN"});
  }
}

TEST_F(UpdateInstallTest, MovedFilesAreFollowedAFewHopsAtMost) {
  struct Case {
    const char* name;
    std::string base_below;  // where the updater looks for the manifest
    std::string url;         // the package address in the manifest
    std::string error;       // "" when the update installs
  } cases[] = {
      {"manifest and package moved", "/moved", "GOALSCOPE-CN-0.7.0", ""},
      {"package moved", "", "moved/GOALSCOPE-CN-0.7.0", ""},
      {"package in a loop", "", "loop/GOALSCOPE-CN-0.7.0", "更新服务器重定向超过 5 次"},
  };
  // The serving mode stays the same for every case. The redirects come from the folders named in
  // base_below and url.
  serve("{}");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restored on each pass because a successful case replaced it.
    fs::remove(program_);
    fs::copy_file("/bin/true", program_);
    publish("0.7.0", key_.sign(package_, "timestamp:1 version:0.7.0"), c.url);
    Updater updater(config(c.base_below), nullptr);
    std::string error = check_and_install(updater);
    if (c.error.empty()) {
      EXPECT_EQ(error, "");
      EXPECT_EQ(read_text(program_), read_text(package_));
    } else {
      // Only the start of the error is fixed. A failed case must leave the copy of /bin/true in
      // place.
      EXPECT_TRUE(error.starts_with(c.error)) << error;
      EXPECT_EQ(read_text(program_), read_text("/bin/true"));
    }
  }
}

TEST_F(UpdateInstallTest, NothingNewerMeansNoOffer) {
  // An equal version, the same version with one part fewer, and an older one must all give no
  // offer.
  for (const char* version : {"0.6.0", "0.6", "0.5.9"}) {
    publish(version, key_.sign(package_, std::string("version:") + version));
    Updater updater(config(), nullptr);
    EXPECT_TRUE(updater.check_now(std::chrono::milliseconds(20000)).is_null()) << version;
  }
}

TEST_F(UpdateInstallTest, AFolderThatCannotBeWrittenFailsBeforeTheDownload) {
  // The signature's trusted comment names only the version, which is all the version check reads.
  publish("0.7.0", key_.sign(package_, "version:0.7.0"));
  // Slow enough that a download would be noticed: the refusal must come at once.
  serve(R"({"bytesPerSecond":1000})");
  const std::string original = read_text(program_);
  // app_ loses every write bit. The temporary folder gains search rights for group and others, so
  // the user the child becomes can still reach app_ and the program.
  fs::permissions(app_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(folder_.path(), fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  // Built in the parent, so the child only has to run the updater.
  UpdaterConfig settings = config();
  // Root writes anywhere; the check runs as nobody then.
  int pipe_fds[2];
  ASSERT_EQ(pipe(pipe_fds), 0);
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    // Exits with 3 when switching user fails. A non-root run keeps its user, and then the removed
    // write bits are what must refuse.
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    // Any progress event exits with 4, so a download that started cannot go unnoticed.
    Updater updater(settings, [](std::string_view, const json&) { _exit(4); });
    std::string error = check_and_install(updater);
    // The child sends its error text down the pipe and exits 0. The parent reads until end of
    // file, which comes when the child exits.
    ssize_t ignored = write(pipe_fds[1], error.data(), error.size());
    (void)ignored;
    _exit(0);
  }
  // The parent closes its own write end, or the read loop below would never see end of file.
  close(pipe_fds[1]);
  std::string error;
  char buffer[512];
  while (ssize_t n = read(pipe_fds[0], buffer, sizeof buffer)) {
    if (n < 0) break;
    error.append(buffer, static_cast<std::size_t>(n));
  }
  close(pipe_fds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "3: cannot become nobody, 4: a download started";
  // The refusal must name the folder that cannot be written.
  EXPECT_NE(error.find("无法写入程序所在的文件夹 " + app_.string()), std::string::npos) << error;
  EXPECT_EQ(read_text(program_), original);
  EXPECT_EQ(listing(app_), std::set<std::string>{"GOALSCOPE-CN"});
}

}  // namespace
}  // namespace gscope::update
