/*
 * Runs spawn_next_server against a throwaway installation and checks what it starts, logs and
 * leaves on disk. Installation lays out the folders, and its context() routes log lines into a
 * vector the tests compare. In the successful launches a real JavaScript runtime executes
 * kRecordingServer, which saves its arguments, folder and environment to launch-record.json; a
 * test must wait for the child to exit before reading that file or the server log. The failure
 * tests remove or spoil one ingredient each, then use the log lines and the files present to show
 * how far the launch got.
 */
#include "server/spawn_next_server.hpp"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cerrno>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/os.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace parvane::server {
namespace {

using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

using Variables = std::map<std::string, std::string>;

constexpr const char* kIdentifier = "com.brevimo.tessory";

// Records what the server was started with beside itself, and writes one line to each of its
// standard streams.
constexpr const char* kRecordingServer = R"js(
const fs = require('fs');
fs.writeFileSync('launch-record.json', JSON.stringify({
  argv: process.argv.slice(1),
  cwd: process.cwd(),
  env: process.env,
}));
console.log('out ' + process.pid);
console.error('err ' + process.pid);
)js";

// Returns the first match in PATH order, or an empty path if no folder holds a node entry.
// Splitting at ':' assumes a POSIX PATH, and empty segments are skipped rather than read as the
// current folder.
fs::path node_on_path() {
  std::istringstream path(os::env_var("PATH").value_or(""));
  for (std::string folder; std::getline(path, folder, ':');) {
    if (!folder.empty() && os::path_exists(fs::path(folder) / "node")) {
      return fs::path(folder) / "node";
    }
  }
  return {};
}

// An installation in a temporary folder: the resource folder holds the web application under
// `next` and a link to the system's JavaScript runtime as its own.
class Installation {
 public:
  // Creates the resource folder but not the roaming one, so a test can tell whether a launch
  // created it. The space in "Program Files" also makes these launches cope with a path that
  // contains one.
  Installation() { fs::create_directories(resource_dir()); }

  fs::path resource_dir() const { return root_ / "Program Files" / "Parvane"; }
  fs::path next_root() const { return resource_dir() / "next"; }
  fs::path roaming() const { return root_ / "roaming"; }
  fs::path app_data_dir() const { return roaming() / kIdentifier; }

  void add_web_application() { write_text(next_root() / "server.js", kRecordingServer); }
  // Separate from add_web_application so that a test can leave out either half. The return type
  // must stay void, because ASSERT_FALSE expands to a plain return.
  void add_runtime() {
    const fs::path node = node_on_path();
    ASSERT_FALSE(node.empty()) << "the tests need a JavaScript runtime named node on PATH";
    fs::create_symlink(node, resource_dir() / "node");
  }

  // The log callback captures this, so a context must not be used after its Installation is gone.
  LaunchContext context() {
    return LaunchContext{
        .resource_dir = resource_dir(),
        .roaming_data_dir = roaming(),
        .identifier = kIdentifier,
        .write_log = [this](std::string_view entry) { log.emplace_back(entry); },
    };
  }

  // Lines accumulate over all launches made from this installation; nothing clears them in
  // between.
  std::vector<std::string> log;

 private:
  TempDir root_;
};

// Reaps the child and returns its exit code, or -1 if a signal ended it, so a crash never compares
// equal to 0. A wait interrupted by a signal is repeated.
int wait_for_exit(const os::Process& child) {
  int status = 0;
  while (::waitpid(child.id(), &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> keys_of(const std::vector<std::string>& entries) {
  std::vector<std::string> keys;
  for (const std::string& entry : entries) {
    // Cuts at the first '=', so a value may contain more of them. An entry without one is kept
    // whole, since find then returns npos.
    keys.push_back(entry.substr(0, entry.find('=')));
  }
  return keys;
}

TEST(SpawnNextServer, StartsTheServerWithItsEnvironmentAndReportsWhatItFound) {
  Installation install;
  install.add_web_application();
  install.add_runtime();
  ScopedEnv env;
  // These three names collide with ones the launch sets itself, so the record shows whether the
  // server's values win over inherited ones.
  env.set("HOSTNAME", "workstation");
  env.set("NODE_ENV", "development");
  env.set("PORT", "1");
  // A variable the launch has no interest in, with UTF-8 bytes in its value, must reach the child
  // unchanged.
  env.set("PARVANE_UNRELATED_SETTING", "kept \xC3\xBC as is");

  Result<ServerLaunch> launch = spawn_next_server(install.context());

  ASSERT_TRUE(launch) << launch.error().full_text();
  // The server writes its record and then exits, so the record is complete after this wait. On
  // failure the server's own log is printed.
  ASSERT_EQ(wait_for_exit(launch->child), 0)
      << read_text(install.app_data_dir() / "next-server.log");
  // The key is read back from disk because the launch produced it; the installation began without
  // one. It must equal the APP_ENCRYPTION_KEY the child received.
  const std::string key = read_text(install.app_data_dir() / "app-encryption.key");
  const std::string data = install.app_data_dir().native();
  const std::string next = install.next_root().native();
  const std::string node = (install.resource_dir() / "node").native();

  // The whole vector is compared, so the wording, number and order of the lines are all fixed.
  // Other tests here rely on that order: db_path is the ninth line and the two node_exe lines come
  // last.
  EXPECT_EQ(install.log, (std::vector<std::string>{
                             "resource_dir_raw=" + install.resource_dir().native(),
                             "resource_dir=" + install.resource_dir().native(),
                             "next_root_raw=" + next,
                             "next_root=" + next,
                             "next_server_js_exists=true",
                             "port_reused=false",
                             "port_reuse_error=no port recorded yet",
                             "app_data_dir=" + data,
                             "db_path=" + data + "/parvane-desktop.db",
                             "node_exe_raw=" + node,
                             "node_exe=" + node,
                         }));
  for (const std::string& entry : install.log) {
    EXPECT_EQ(entry.find(key), std::string::npos) << "the key leaked into the log";
  }

  const nlohmann::json record =
      nlohmann::json::parse(read_text(install.next_root() / "launch-record.json"));
  EXPECT_EQ(record["argv"], nlohmann::json::array({next + "/server.js"}));
  // process.cwd() reports the folder with symbolic links resolved, so the expected path is made
  // canonical too; a temporary folder may itself lie behind a link.
  EXPECT_EQ(record["cwd"], fs::canonical(install.next_root()).native());

  // Rebuilds the child's environment: the parent's variables as they are now, with env still in
  // force, then the twelve from the launch written over them. Comparing complete maps also catches
  // a variable that was lost or added unexpectedly.
  Variables expected;
  for (const auto& [name, value] : os::current_environment()) {
    expected[name] = value;
  }
  const Variables added{
      {"NODE_ENV", "production"},
      {"HOSTNAME", "127.0.0.1"},
      {"PORT", std::to_string(launch->port)},
      {"APP_ENCRYPTION_KEY", key},
      {"PARVANE_USER_DATA_DIR", data},
      {"PARVANE_DB_PATH", data + "/parvane-desktop.db"},
      {"PARVANE_MIGRATIONS_DIR", next + "/migrations"},
      {"PARVANE_SEED_DIR", next + "/seed"},
      {"TESSORY_USER_DATA_DIR", data},
      {"TESSORY_DB_PATH", data + "/parvane-desktop.db"},
      {"TESSORY_MIGRATIONS_DIR", next + "/migrations"},
      {"TESSORY_SEED_DIR", next + "/seed"},
  };
  for (const auto& [name, value] : added) {
    expected[name] = value;
  }
  EXPECT_EQ(record["env"].get<Variables>(), expected);
  EXPECT_EQ(expected["PARVANE_UNRELATED_SETTING"], "kept \xC3\xBC as is");
  EXPECT_NE(launch->port, 0);
  EXPECT_EQ(key.size(), 44u);
  // Neither folder is created; the server is told where they would be.
  EXPECT_FALSE(fs::exists(install.next_root() / "migrations"));
}

TEST(SpawnNextServer, KeepsTheEarlierDatabaseNameInBothFamilies) {
  Installation install;
  install.add_web_application();
  install.add_runtime();
  // An existing file under the earlier name is enough to select it, even when empty. The launch
  // then keeps that database instead of parvane-desktop.db.
  write_text(install.app_data_dir() / "tessory-desktop.db", "");

  Result<ServerLaunch> launch = spawn_next_server(install.context());

  ASSERT_TRUE(launch) << launch.error().full_text();
  ASSERT_EQ(wait_for_exit(launch->child), 0);
  const std::string db = (install.app_data_dir() / "tessory-desktop.db").native();
  // Index 8 is the ninth log line, the same place db_path has in the full list of the first test.
  EXPECT_EQ(install.log.at(8), "db_path=" + db);
  const nlohmann::json env =
      nlohmann::json::parse(read_text(install.next_root() / "launch-record.json"))["env"];
  EXPECT_EQ(env["PARVANE_DB_PATH"], db);
  EXPECT_EQ(env["TESSORY_DB_PATH"], db);
}

TEST(SpawnNextServer, AppendsBothStreamsOfEveryLaunchToTheServerLog) {
  Installation install;
  install.add_web_application();
  install.add_runtime();
  const fs::path server_log = install.app_data_dir() / "next-server.log";
  // Text that is already there shows that the log is appended to, not truncated, when a launch
  // opens it.
  write_text(server_log, "from an earlier start\n");

  std::vector<int> pids;
  for (int launch_number = 0; launch_number < 2; ++launch_number) {
    Result<ServerLaunch> launch = spawn_next_server(install.context());
    ASSERT_TRUE(launch) << launch.error().full_text();
    pids.push_back(launch->child.id());
    // Waiting inside the loop means both streams of this launch are fully written before the next
    // launch starts and before the log is read.
    ASSERT_EQ(wait_for_exit(launch->child), 0);
  }

  const std::string output = read_text(server_log);
  EXPECT_TRUE(output.starts_with("from an earlier start\n")) << output;
  for (int pid : pids) {
    // The newline after the number keeps one process ID from matching the start of a longer one,
    // such as 123 inside 1234. The order of the two streams is left open.
    EXPECT_NE(output.find("out " + std::to_string(pid) + "\n"), std::string::npos) << output;
    EXPECT_NE(output.find("err " + std::to_string(pid) + "\n"), std::string::npos) << output;
  }
}

TEST(SpawnNextServer, FailsBeforeTouchingAnythingWithoutTheWebApplication) {
  Installation install;
  install.add_runtime();
  // The folder exists but is empty, so it is the absence of server.js that makes the launch fail.
  fs::create_directories(install.next_root());

  const Result<ServerLaunch> launch = spawn_next_server(install.context());

  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().full_text(), "Bundled Next app not found (missing server.js)");
  EXPECT_TRUE(install.log.empty());
  // The roaming folder is still absent, which shows that the check for server.js comes before any
  // application data is created.
  EXPECT_FALSE(fs::exists(install.roaming()));
}

TEST(SpawnNextServer, FailsAfterNineLinesWithoutTheRuntime) {
  Installation install;
  install.add_web_application();

  const Result<ServerLaunch> launch = spawn_next_server(install.context());

  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().full_text(), "Bundled node runtime not found in resources");
  // These are the first nine keys of a successful launch. The two node_exe lines are missing
  // because the search for the runtime comes after db_path is logged.
  EXPECT_EQ(keys_of(install.log),
            (std::vector<std::string>{"resource_dir_raw", "resource_dir", "next_root_raw",
                                      "next_root", "next_server_js_exists", "port_reused",
                                      "port_reuse_error", "app_data_dir", "db_path"}));
  // The server log is opened before the runtime is looked up, so it exists although no server ran.
  EXPECT_TRUE(fs::is_regular_file(install.app_data_dir() / "next-server.log"));
  EXPECT_FALSE(fs::exists(install.next_root() / "launch-record.json"));
}

TEST(SpawnNextServer, FailsWithUnknownPathWithoutARoamingFolder) {
  Installation install;
  install.add_web_application();
  install.add_runtime();
  LaunchContext context = install.context();
  context.roaming_data_dir = std::nullopt;

  const Result<ServerLaunch> launch = spawn_next_server(context);

  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().full_text(), "unknown path");
  EXPECT_TRUE(install.log.empty());
}

TEST(SpawnNextServer, StopsOnAKeyFileItCannotRead) {
  Installation install;
  install.add_web_application();
  install.add_runtime();
  const fs::path key_file = install.app_data_dir() / "app-encryption.key";
  // A folder in place of the key file makes it unreadable as a key whatever the user's
  // permissions. The call also creates the application data folder above it.
  fs::create_directories(key_file);

  const Result<ServerLaunch> launch = spawn_next_server(install.context());

  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().message(),
            "Cannot read the encryption key file " + key_file.native() + ": not a regular file");
  // The key is settled before the first line is logged and before the server log is opened, so a
  // failure here leaves neither.
  EXPECT_TRUE(install.log.empty());
  EXPECT_TRUE(fs::is_directory(key_file));
  EXPECT_FALSE(fs::exists(install.app_data_dir() / "next-server.log"));
}

TEST(SpawnNextServer, ReportsTheSystemsReasonWhenTheRuntimeCannotStart) {
  Installation install;
  install.add_web_application();
  // A plain text file satisfies the search for the runtime but cannot be executed, so the failure
  // comes from the system when the process is started.
  write_text(install.resource_dir() / "node", "not a program");

  const Result<ServerLaunch> launch = spawn_next_server(install.context());

  ASSERT_FALSE(launch);
  EXPECT_EQ(launch.error().full_text(), "Permission denied (os error 13)");
  // Nine lines up to db_path plus the two node_exe lines: the launch got as far as starting the
  // process.
  EXPECT_EQ(install.log.size(), 11u);
}

}  // namespace
}  // namespace parvane::server
