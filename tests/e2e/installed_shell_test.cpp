// The real tessory-shell, installed the way users get it (the executable, its dialog helper, its
// web view module, resources/node and resources/next), with a real node running the sample web
// application, under Xvfb. Each test has its own home, data and log folders.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/stat.h>

#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/text.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using ::testing::HasSubstr;

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string sha256_hex(const std::string& text) {
  std::uint8_t digest[crypto_hash_sha256_BYTES];
  crypto_hash_sha256(digest, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return parvane::text::to_hex(digest);
}

fs::path node_path() {
  const CommandResult which = run_command({"/bin/sh", "-c", "command -v node"});
  return fs::canonical(lines_of(which.output).at(0));
}

class InstalledShellTest : public ::testing::Test {
 protected:
  // Installs the shell in a folder with a space and non-ASCII letters in its name.
  InstalledShellTest() : app_(root_ / "Program Files" / "Parvane") {
    fs::create_directories(app_ / "resources");
    fs::copy_file(bin_dir() / "tessory-shell", app_ / "tessory-shell");
    fs::copy_file(bin_dir() / "tessory-shell-dialog", app_ / "tessory-shell-dialog");
    fs::copy_file(bin_dir() / PARVANE_WEBVIEW_MODULE_FILE, app_ / PARVANE_WEBVIEW_MODULE_FILE);
  }

  void install_node() { fs::create_symlink(node_path(), app_ / "resources" / "node"); }
  void install_web_app(const fs::path& source = source_dir() / "examples" / "webapp") {
    fs::copy(source, app_ / "resources" / "next", fs::copy_options::recursive);
  }
  // Replaces the dialog helper by one that records each box (caption, text) and returns at once,
  // as if the user had pressed OK.
  void record_dialogs() {
    const fs::path helper = app_ / "tessory-shell-dialog";
    fs::remove(helper);
    write_text(helper, "#!/bin/sh\nprintf '%s\\n%s\\n--\\n' \"$1\" \"$2\" >> \"$DIALOG_RECORD\"\n");
    fs::permissions(helper, fs::perms::owner_all);
  }

  std::unique_ptr<Child> start() {
    return std::make_unique<Child>(ChildOptions{
        .argv = {(app_ / "tessory-shell").string()},
        .set_env = {{"HOME", home().string()},
                    {"XDG_STATE_HOME", (home() / "state").string()},
                    {"XDG_DATA_HOME", (home() / "data").string()},
                    {"NO_AT_BRIDGE", "1"},
                    {"WEBAPP_REPORT_FILE", (root_ / "report").string()},
                    {"WEBAPP_PID_FILE", (root_ / "pid").string()},
                    {"DIALOG_RECORD", (root_ / "dialogs").string()},
                    // The server must get its own values, whatever the shell inherited.
                    {"NODE_ENV", "development"},
                    {"HOSTNAME", "workstation"},
                    {"PARVANE_INHERITED", "kept"}},
        .unset_env = {"XDG_CACHE_HOME", "XDG_CONFIG_HOME", "XDG_RUNTIME_DIR"},
        .working_directory = root_.path(),
        .output_file = root_ / "shell-output"});
  }

  fs::path home() const { return root_ / "home \xC3\xA9"; }
  fs::path data_dir() const { return home() / "data" / "com.brevimo.tessory"; }
  std::string log() const {
    return read_text(home() / "state" / "Parvane" / "desktop-startup.log");
  }
  std::string dialogs() const { return read_text(root_ / "dialogs"); }

  // The report lines the web application wrote, once one with `event` has arrived.
  std::optional<Json> wait_for_report(const std::string& event, std::chrono::seconds timeout) {
    std::optional<Json> found;
    wait_until(
        [&] {
          for (const std::string& line : lines_of(read_text(root_ / "report"))) {
            Json report = Json::parse(line, nullptr, false);
            if (!report.is_discarded() && report["event"] == event) {
              found = report;
              return true;
            }
          }
          return false;
        },
        timeout);
    return found;
  }

  TempDir root_;
  fs::path app_;
};

TEST_F(InstalledShellTest, StartsTheServerShowsItsPageAndStopsItWhenTheWindowCloses) {
  install_node();
  install_web_app();
  auto shell = start();

  const std::optional<Json> page = wait_for_report("page", 60s);
  ASSERT_TRUE(page) << log() << read_text(root_ / "shell-output");
  EXPECT_EQ((*page)["desktop"], true) << "the page did not see parvane.desktop";

  const Json listening = *wait_for_report("listening", 1s);
  const Json& env = listening["env"];
  const std::string port = env["PORT"];
  const fs::path next_root = app_ / "resources" / "next";
  const fs::path db_path = data_dir() / "parvane-desktop.db";

  // The log: the mode, the launch's nine lines in order, then the address.
  const std::vector<std::string> expected_log = {
      "mode=production",
      "resource_dir_raw=" + app_.string(),
      "resource_dir=" + app_.string(),
      "next_root_raw=" + next_root.string(),
      "next_root=" + next_root.string(),
      "next_server_js_exists=true",
      "app_data_dir=" + data_dir().string(),
      "db_path=" + db_path.string(),
      "node_exe_raw=" + (app_ / "resources" / "node").string(),
      "node_exe=" + (app_ / "resources" / "node").string(),
      "url=http://127.0.0.1:" + port,
  };
  EXPECT_EQ(lines_of(log()), expected_log);
  EXPECT_EQ((*page)["href"], "http://127.0.0.1:" + port + "/");

  // What the server was given.
  EXPECT_EQ(listening["cwd"], next_root.string());
  EXPECT_EQ(listening["argv"], Json::array({(next_root / "server.js").string()}));
  EXPECT_EQ(env["NODE_ENV"], "production");
  EXPECT_EQ(env["HOSTNAME"], "127.0.0.1");
  EXPECT_EQ(std::to_string(std::stoi(port)), port);
  for (const char* family : {"PARVANE_", "TESSORY_"}) {
    const std::string prefix = family;
    EXPECT_EQ(env[prefix + "USER_DATA_DIR"], data_dir().string());
    EXPECT_EQ(env[prefix + "DB_PATH"], db_path.string());
    EXPECT_EQ(env[prefix + "MIGRATIONS_DIR"], (next_root / "migrations").string());
    EXPECT_EQ(env[prefix + "SEED_DIR"], (next_root / "seed").string());
  }
  const std::string key = read_text(data_dir() / "app-encryption.key");
  EXPECT_EQ(key.size(), 44u);
  EXPECT_EQ(env["APP_ENCRYPTION_KEY_SHA256"], sha256_hex(key));
  EXPECT_EQ(log().find(key), std::string::npos) << "the key reached the startup log";
  EXPECT_EQ(read_text(root_ / "shell-output").find(key), std::string::npos);

  // The server's own output, standard output and error alike, went to its log.
  const std::string server_log = read_text(data_dir() / "next-server.log");
  EXPECT_THAT(server_log, HasSubstr("sample web application starting"));
  EXPECT_THAT(server_log, HasSubstr("\"event\":\"listening\""));

  // A real close request: the server goes at once and the shell ends normally.
  const int server_pid = listening["pid"];
  ASSERT_TRUE(process_alive(server_pid));
  EXPECT_EQ(run_command({(bin_dir() / "x_close_window").string(), "Parvane"}).exit_code, 0);
  EXPECT_EQ(shell->wait_for_exit(30s), 0);
  EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 5s));
  EXPECT_EQ(dialogs(), "");
}

TEST_F(InstalledShellTest, WithoutTheWebApplicationTheStartFailsBeforeTouchingTheDataFolder) {
  install_node();
  auto shell = start();
  ASSERT_TRUE(dismiss_dialog("Parvane failed to start"));
  ASSERT_TRUE(dismiss_dialog("Parvane crashed"));
  EXPECT_EQ(shell->wait_for_exit(30s), 101);
  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 3u) << log();
  EXPECT_EQ(lines[0], "mode=production");
  EXPECT_EQ(lines[1], "spawn_next_server_error=Bundled Next app not found (missing server.js)");
  EXPECT_THAT(lines[2], ::testing::StartsWith("panic="));
  EXPECT_EQ(lines.back(),
            "Failed to setup app: error encountered during setup hook: Bundled Next "
            "app not found (missing server.js)");
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(InstalledShellTest, WithoutNodeTheLaunchStopsAfterOpeningTheServerLog) {
  install_web_app();
  record_dialogs();
  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(30s), 101);

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 10u) << log();
  EXPECT_EQ(lines[7], "db_path=" + (data_dir() / "parvane-desktop.db").string());
  EXPECT_EQ(lines[8], "spawn_next_server_error=Bundled node runtime not found in resources");
  EXPECT_TRUE(fs::exists(data_dir() / "next-server.log"));
  EXPECT_FALSE(fs::exists(root_ / "report"));

  const std::string log_path = (home() / "state" / "Parvane" / "desktop-startup.log").string();
  EXPECT_EQ(
      dialogs(),
      "Parvane failed to start\n"
      "Bundled node runtime not found in resources\n\nLog: " +
          log_path +
          "\n\nIf you installed from the build output folder, install from dist-desktop "
          "instead.\n--\n"
          "Parvane crashed\n"
          "Parvane failed to start. Check desktop-startup.log in LocalAppData\\Parvane.\n--\n");
}

TEST_F(InstalledShellTest, AServerThatNeverListensTimesOutAndKeepsRunning) {
  install_node();
  install_web_app(source_dir() / "tests" / "e2e" / "fixtures" / "never-listens");
  record_dialogs();
  const auto started = std::chrono::steady_clock::now();
  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(60s), 101);
  EXPECT_GE(std::chrono::steady_clock::now() - started, 20s);

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 11u) << log();
  EXPECT_EQ(lines[10], "wait_for_tcp_timeout=true");
  EXPECT_EQ(lines.back(),
            "Failed to setup app: error encountered during setup hook: Timed out "
            "waiting for Next server to start");
  const std::string log_path = (home() / "state" / "Parvane" / "desktop-startup.log").string();
  EXPECT_THAT(dialogs(),
              ::testing::StartsWith("Parvane failed to start\n"
                                    "Timed out waiting for the local server to start.\n\nLog: " +
                                    log_path +
                                    "\n\nNext server log is in the app data directory.\n--\n"
                                    "Parvane crashed\n"));

  const int server_pid = std::stoi(read_text(root_ / "pid"));
  EXPECT_TRUE(process_alive(server_pid)) << "a failed start must leave the server alone";
  ::kill(server_pid, SIGKILL);
}

TEST_F(InstalledShellTest, WithoutTheWebViewModuleTheStartFailsAfterStartingTheServer) {
  install_node();
  install_web_app();
  fs::remove(app_ / PARVANE_WEBVIEW_MODULE_FILE);
  record_dialogs();
  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(60s), 101) << read_text(root_ / "shell-output");

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 13u) << log();
  EXPECT_EQ(lines[9], "node_exe=" + (app_ / "resources" / "node").string());
  EXPECT_THAT(lines[10], ::testing::StartsWith("url=http://127.0.0.1:"));
  EXPECT_THAT(lines[11], ::testing::StartsWith("panic="));
  EXPECT_EQ(lines.back(),
            "Failed to setup app: error encountered during setup hook: cannot load the web view "
            "module: " +
                (app_ / PARVANE_WEBVIEW_MODULE_FILE).string() +
                ": cannot open shared object file: No such file or directory");
  EXPECT_EQ(dialogs(),
            "Parvane crashed\n"
            "Parvane failed to start. Check desktop-startup.log in LocalAppData\\Parvane.\n--\n");

  const std::optional<Json> listening = wait_for_report("listening", 1s);
  ASSERT_TRUE(listening) << "the server was not started";
  const int server_pid = (*listening)["pid"];
  EXPECT_TRUE(process_alive(server_pid)) << "a failed start must leave the server alone";
  ::kill(server_pid, SIGKILL);
}

}  // namespace
}  // namespace parvane::testing
