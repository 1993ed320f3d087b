// The updater and a program the system package manager owns: the check still offers the new
// version, marked as the package manager's to install, and an install is refused before
// anything is fetched or written. dpkg's database is a folder of this test, whose file lists
// name (or do not name) a copy of a small program in a temporary folder.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include <nlohmann/json.hpp>

#include "base64.hpp"
#include "package_ownership.hpp"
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

// Lists the whole tree by full path, recursively, so a comparison also covers the served files and
// the package database.
std::set<std::string> listing(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) names.insert(entry.path().string());
  return names;
}

class UpdatePackageManagedTest : public ::testing::Test {
 protected:
  // The copy sits in a usr/bin folder inside the temporary folder. The manifest, signed for 0.7.0,
  // offers only linux-x86_64, the platform that config asks for.
  UpdatePackageManagedTest()
      : key_(folder_.path() / "key"),
        served_(folder_.path() / "served"),
        app_(folder_.path() / "usr" / "bin"),
        database_(folder_.path() / "dpkg-info"),
        standin_({"--test-routes", "--update-dir", served_.string()}) {
    fs::create_directories(app_);
    fs::create_directories(served_);
    fs::create_directories(database_);
    program_ = app_ / "GOALSCOPE-CN";
    fs::copy_file("/bin/true", program_);
    fs::copy_file("/bin/echo", served_ / "GOALSCOPE-CN-0.7.0");
    nlohmann::json manifest = {{"version", "0.7.0"},
                               {"platforms",
                                {{"linux-x86_64",
                                  {{"url", "GOALSCOPE-CN-0.7.0"},
                                   {"signature", key_.sign(served_ / "GOALSCOPE-CN-0.7.0", "version:0.7.0")}}}}}};
    write_text(served_ / "manifest.json", manifest.dump());
  }

  UpdaterConfig config() {
    UpdaterConfig config;
    config.base = [base = standin_.base_url() + "/update/assistant-cn"] { return base; };
    config.public_key = base64_encode(key_.public_text());
    config.current_version = "0.6.0";
    config.platform = "linux-x86_64";
    config.executable = [program = program_] { return std::optional<fs::path>(program); };
    // Points the ownership check at this test's database folder.
    config.package_database = database_;
    return config;
  }

  // Files the package database lists, as dpkg writes them: one path a line.
  void list_package(const std::string& package, const std::vector<std::string>& paths) {
    // Each list starts with "/.", as dpkg writes it, followed by the paths one per line.
    std::string text = "/.\n";
    for (const auto& path : paths) text += path + "\n";
    write_text(database_ / (package + ".list"), text);
  }

  temp_folder folder_;
  signing_key key_;
  fs::path served_;
  fs::path app_;
  fs::path database_;
  fs::path program_;
  test::standin_process standin_;
};

TEST_F(UpdatePackageManagedTest, APackagedProgramIsOfferedTheVersionButNeverReplaced) {
  // libc-bin lists a system path that is not the copy, so it must not count. goalscope-cn lists
  // the temporary folder, app_ and the program.
  list_package("libc-bin", {"/usr/bin/true"});
  list_package("goalscope-cn", {folder_.path().string(), app_.string(), program_.string()});
  // Slow enough that a download would be noticed: the refusal must come at once.
  test::run_or_throw(
      "curl -s -o /dev/null -X POST -H 'Content-Type: application/json' -d '{\"bytesPerSecond\":1000}' " +
      standin_.api_base() + "/__test/update/serving");
  const std::string original = read_text(program_);
  // The full tree must match after the refused install, so nothing is left behind in any folder.
  const auto before = listing(folder_.path());

  std::vector<std::string> steps;
  Updater updater(config(), [&](std::string_view, const json& step) { steps.push_back(step.dump()); });
  json offer = updater.check_now(std::chrono::milliseconds(20000));
  ASSERT_TRUE(offer.is_object());
  EXPECT_EQ(offer.at("version"), "0.7.0");
  // The offer is still made, but with packageManaged set.
  EXPECT_EQ(offer.at("packageManaged"), true);
  try {
    updater.install_now(offer.at("handle").get<std::int64_t>());
    FAIL() << "the packaged program was replaced";
  } catch (const CommandError& error) {
    // The refusal text must equal package_managed_text() exactly.
    EXPECT_EQ(std::string(error.what()), package_managed_text());
  }
  // An empty steps list shows that the refusal came before any download.
  EXPECT_TRUE(steps.empty()) << "a download started: " << steps.front();
  EXPECT_EQ(read_text(program_), original);
  EXPECT_EQ(listing(folder_.path()), before);
}

// Which file lists make the program the package manager's.
TEST_F(UpdatePackageManagedTest, OwnershipIsReadFromTheFileListsOfEveryPackage) {
  // folder/bin is a symlink to usr/bin, so folder/bin/GOALSCOPE-CN names the same file by another
  // path, as on systems where /bin points into /usr.
  fs::create_directory_symlink(app_, folder_.path() / "bin");
  const fs::path other_folder = folder_.path() / "opt";
  fs::create_directories(other_folder);
  fs::copy_file("/bin/true", other_folder / "GOALSCOPE-CN");
  struct Case {
    const char* name;
    std::vector<std::string> listed;
    bool owned;
  };
  // Ownership needs a listed path that names this very file. Another path to it counts; a
  // same-named copy in opt does not, and neither does its folder alone.
  const std::vector<Case> cases = {
      {"its own path", {program_.string()}, true},
      {"another path to the same file (merged /usr)", {(folder_.path() / "bin" / "GOALSCOPE-CN").string()}, true},
      {"a file of the same name elsewhere", {(other_folder / "GOALSCOPE-CN").string()}, false},
      {"only its folder", {app_.string()}, false},
      {"nothing", {}, false},
  };
  for (const auto& c : cases) {
    // The database is rebuilt for each case so no list from an earlier case remains. coreutils
    // adds unrelated system paths each time.
    fs::remove_all(database_);
    fs::create_directories(database_);
    list_package("coreutils", {"/usr/bin/true", "/usr/bin/echo"});
    list_package("goalscope-cn", c.listed);
    EXPECT_EQ(owned_by_package(program_, database_), c.owned) << c.name;
    Updater updater(config(), nullptr);
    // check_now must give the same answer in packageManaged.
    EXPECT_EQ(updater.check_now(std::chrono::milliseconds(20000)).at("packageManaged"), c.owned) << c.name;
  }
  // A database folder that does not exist means the program is not owned.
  EXPECT_FALSE(owned_by_package(program_, folder_.path() / "no-database"));
}

// A folder the user cannot write to is the package manager's too (root writes anywhere, so the
// check runs as nobody).
TEST_F(UpdatePackageManagedTest, AFolderThatCannotBeWrittenIsLeftToThePackageManager) {
  // app_ becomes read-only for everyone. Group and others then get search rights on each folder
  // above it, up to the temporary folder itself.
  fs::permissions(app_, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  // With T as folder_.path(), the loop touches T/usr and then T, and stops at T's parent.
  for (fs::path folder = app_.parent_path(); folder != folder_.path().parent_path(); folder = folder.parent_path()) {
    fs::permissions(folder, fs::perms::others_exec | fs::perms::group_exec, fs::perm_options::add);
  }
  UpdaterConfig settings = config();
  pid_t child = fork();
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
    try {
      Updater updater(settings, nullptr);
      json offer = updater.check_now(std::chrono::milliseconds(20000));
      // Exits 0 only when the check makes an offer and marks it packageManaged.
      _exit(offer.is_object() && offer.at("packageManaged") == true ? 0 : 4);
    } catch (...) {
      _exit(5);
    }
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "3: cannot become nobody, 4: not marked, 5: the check failed";
  // Gives the owner write back; folder_writable must then report the folder writable for this
  // process.
  fs::permissions(app_, fs::perms::owner_write, fs::perm_options::add);
  EXPECT_TRUE(folder_writable(program_));
}

}  // namespace
}  // namespace gscope::update
