// The installed shell's ordinary starts and its expected start failures.
#include "installed_shell.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;

// Takes the port from the server's own report and builds the expected log, page address and
// environment from it, so the test holds for whatever free port the shell picked.
TEST_F(InstalledShellTest, StartsTheServerShowsItsPageAndStopsItWhenTheWindowCloses) {
  install_node();
  install_web_app();
  auto shell = start();

  const std::optional<Json> page = wait_for_report("page", 60s);
  ASSERT_TRUE(page) << log() << read_text(root_ / "shell-output");
  EXPECT_EQ((*page)["desktop"], true) << "the page did not see parvane.desktop";

  // The page came from this server, so its "listening" line was written earlier and a short wait
  // is enough.
  const Json listening = *wait_for_report("listening", 1s);
  const Json& env = listening["env"];
  const std::string port = env["PORT"];
  const fs::path next_root = app_ / "resources" / "next";
  const fs::path db_path = data_dir() / "parvane-desktop.db";

  // The log: the mode, the launch's lines in order, then the address.
  const std::vector<std::string> expected_log = {
      "mode=production",
      "resource_dir_raw=" + app_.string(),
      "resource_dir=" + app_.string(),
      "next_root_raw=" + next_root.string(),
      "next_root=" + next_root.string(),
      "next_server_js_exists=true",
      // A first start: no earlier server has answered for this data folder.
      "port_reused=false",
      "port_reuse_error=no port recorded yet",
      "app_data_dir=" + data_dir().string(),
      "db_path=" + db_path.string(),
      "node_exe_raw=" + (app_ / "resources" / "node").string(),
      "node_exe=" + (app_ / "resources" / "node").string(),
      "url=http://127.0.0.1:" + port,
  };
  // Compares the complete log, so an extra, missing or reordered line fails. The failure tests
  // below rely on the same order when they look at lines by index.
  EXPECT_EQ(lines_of(log()), expected_log);
  EXPECT_EQ((*page)["href"], "http://127.0.0.1:" + port + "/");

  // What the server was given.
  EXPECT_EQ(listening["cwd"], next_root.string());
  EXPECT_EQ(listening["argv"], Json::array({(next_root / "server.js").string()}));
  EXPECT_EQ(env["NODE_ENV"], "production");
  EXPECT_EQ(env["HOSTNAME"], "127.0.0.1");
  // The round trip proves a plain decimal number: "080" or "80a" would both come back as "80" and
  // differ.
  EXPECT_EQ(std::to_string(std::stoi(port)), port);
  // The server gets the same four paths under both prefixes, and each must point to the same
  // place.
  for (const char* family : {"PARVANE_", "TESSORY_"}) {
    const std::string prefix = family;
    EXPECT_EQ(env[prefix + "USER_DATA_DIR"], data_dir().string());
    EXPECT_EQ(env[prefix + "DB_PATH"], db_path.string());
    EXPECT_EQ(env[prefix + "MIGRATIONS_DIR"], (next_root / "migrations").string());
    EXPECT_EQ(env[prefix + "SEED_DIR"], (next_root / "seed").string());
  }
  const std::string key = read_text(data_dir() / "app-encryption.key");
  EXPECT_EQ(key.size(), 44u);
  // The sample application reports only a hash of the key it received, so the match is made by
  // hashing the key file's content here.
  EXPECT_EQ(env["APP_ENCRYPTION_KEY_SHA256"], sha256_hex(key));
  EXPECT_EQ(log().find(key), std::string::npos) << "the key reached the startup log";
  EXPECT_EQ(read_text(root_ / "shell-output").find(key), std::string::npos);

  // The server's own output, standard output and error alike, went to its log.
  const std::string server_log = read_text(data_dir() / "next-server.log");
  EXPECT_THAT(server_log, HasSubstr("sample web application starting"));
  EXPECT_THAT(server_log, HasSubstr("\"event\":\"listening\""));

  // A real close request: the server goes at once and the shell ends normally.
  const int server_pid = listening["pid"];
  // Checked before closing, because otherwise a server that had died earlier would pass the check
  // that it is gone afterwards.
  ASSERT_TRUE(process_alive(server_pid));
  close(*shell);
  // Polls because the server's process may take a moment to disappear after the shell has ended.
  EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 5s));
  EXPECT_EQ(dialogs(), "");
}

// The window is the application file's: its title and size, and its icon at every size a desktop
// picks from.
TEST_F(InstalledShellTest, TheWindowHasTheApplicationFilesTitleSizeAndIcons) {
  install_node();
  install_web_app();
  auto shell = start();
  ASSERT_TRUE(wait_for_report("page", 60s)) << log() << read_text(root_ / "shell-output");
  // The name is a regular expression; the anchors keep out windows that merely have the word in a
  // longer title.
  const CommandResult found = run_command({"xdotool", "search", "--name", "^Parvane$"});
  ASSERT_EQ(found.exit_code, 0) << "no window titled Parvane";
  // xdotool prints one window id per line, and the later calls take a single id, so the first is
  // used.
  const std::string id = found.output.substr(0, found.output.find('\n'));
  EXPECT_THAT(run_command({"xdotool", "getwindowgeometry", id}).output,
              HasSubstr("Geometry: 1280x820"));
  const std::string icons = run_command({"xprop", "-notype", "-id", id, "_NET_WM_ICON"}).output;
  // GTK hands X the sizes up to 128 pixels: the largest ones would not fit one request.
  for (const char* size : {"16", "24", "32", "48", "64", "128"}) {
    // xprop starts each icon with a header of its size, for example "Icon (16 x 16):", and the
    // search looks for that text.
    const std::string header = std::string("Icon (") + size + " x " + size + "):";
    EXPECT_NE(icons.find(header), std::string::npos) << "no " << size << " pixel icon";
  }
  close(*shell);
}

TEST_F(InstalledShellTest, WithoutTheWebApplicationTheStartFailsBeforeTouchingTheDataFolder) {
  install_node();
  auto shell = start();
  // This test keeps the real dialog helper, so both boxes must be dismissed in the order they
  // appear before the shell can end.
  ASSERT_TRUE(dismiss_dialog("Parvane failed to start"));
  ASSERT_TRUE(dismiss_dialog("Parvane crashed"));
  EXPECT_EQ(shell->wait_for_exit(30s), 101);
  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 3u) << log();
  EXPECT_EQ(lines[0], "mode=production");
  // The error stands second, where a good start logs resource_dir_raw: the check for server.js
  // comes before the launch's lines are written.
  EXPECT_EQ(lines[1], "spawn_next_server_error=Bundled Next app not found (missing server.js)");
  EXPECT_THAT(lines[2], ::testing::StartsWith("panic="));
  // Looks at the last line and not a fixed index, because the panic entry that starts at index 2
  // may run over several lines.
  EXPECT_EQ(lines.back(),
            "Failed to setup app: error encountered during setup hook: Bundled Next "
            "app not found (missing server.js)");
  // The data folder is made only later in the launch, so a start that fails this early must leave
  // no trace of it.
  EXPECT_FALSE(fs::exists(data_dir()));
}

TEST_F(InstalledShellTest, WithoutNodeTheLaunchStopsAfterOpeningTheServerLog) {
  install_web_app();
  // The recording helper returns at once, so nobody has to dismiss the boxes and the shell can run
  // through to its exit.
  record_dialogs();
  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(30s), 101);

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 12u) << log();
  EXPECT_EQ(lines[9], "db_path=" + (data_dir() / "parvane-desktop.db").string());
  // Indexes 0 to 9 match a good start up to db_path. The error takes index 10, where node_exe_raw
  // would be.
  EXPECT_EQ(lines[10], "spawn_next_server_error=Bundled node runtime not found in resources");
  EXPECT_TRUE(fs::exists(data_dir() / "next-server.log"));
  // With no node to run, no server wrote a report or a pid file, which is also why the dialog
  // record below has no "server:" lines.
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

TEST_F(InstalledShellTest, AServerThatNeverListensTimesOutAndIsStoppedBeforeTheDialogs) {
  install_node();
  install_web_app(fixture_path("never-listens"));
  record_dialogs();
  const auto started = std::chrono::steady_clock::now();
  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(60s), 101);
  // The lower bound shows that the shell really waited for a server that is alive but silent, and
  // did not give up early.
  EXPECT_GE(std::chrono::steady_clock::now() - started, 20s);

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 13u) << log();
  // Index 12 holds the url line on a good start; here the timeout takes its place after the twelve
  // lines before it.
  EXPECT_EQ(lines[12], "wait_for_tcp_timeout=true");
  EXPECT_EQ(lines.back(),
            "Failed to setup app: error encountered during setup hook: Timed out "
            "waiting for Next server to start");
  // A server left running would hold the database with no window to show it.
  EXPECT_EQ(dialogs(),
            "Parvane failed to start\n"
            "Timed out waiting for the local server to start.\n\nLog: " +
                log_path().string() +
                "\n\nNext server log is in the app data directory.\n"
                "server: gone\n--\n"
                "Parvane crashed\n"
                "Parvane failed to start. Check desktop-startup.log in "
                "LocalAppData\\Parvane.\n"
                "server: gone\n--\n");
}

// A broken install whose server ends at once is reported as a timeout without waiting it out.
TEST_F(InstalledShellTest, AServerThatEndsAtOnceIsReportedWithinTwoSeconds) {
  install_node();
  install_web_app(fixture_path("exits-at-once"));
  record_dialogs();
  auto shell = start();
  // "Parvane crashed" is the caption of the second box, so finding it means the whole failure path
  // has run. Two seconds is far below the 20 that the silent server in the previous test takes.
  ASSERT_TRUE(
      wait_until([&] { return dialogs().find("Parvane crashed") != std::string::npos; }, 2s))
      << log();
  EXPECT_EQ(shell->wait_for_exit(10s), 101);

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 15u) << log();
  EXPECT_EQ(lines[11], "node_exe=" + (app_ / "resources" / "node").string());
  // The exit line comes in at index 12 and pushes the timeout line to 13, one later than for a
  // server that stays silent.
  EXPECT_EQ(lines[12], "next_server_exited=exit code 1");
  EXPECT_EQ(lines[13], "wait_for_tcp_timeout=true");
  EXPECT_THAT(lines[14], ::testing::StartsWith("panic="));
  EXPECT_THAT(dialogs(),
              ::testing::StartsWith("Parvane failed to start\n"
                                    "Timed out waiting for the local server to start.\n"));
}

// Removes the module after the constructor has copied it, so only the web view is missing. The
// server launch itself succeeds, which is why the "failed to start" box does not appear and the
// crash box stands alone.
TEST_F(InstalledShellTest, WithoutTheWebViewModuleTheStartFailsAfterStartingTheServer) {
  install_node();
  install_web_app();
  fs::remove(app_ / PARVANE_WEBVIEW_MODULE_FILE);
  record_dialogs();
  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(60s), 101) << read_text(root_ / "shell-output");

  const std::vector<std::string> lines = lines_of(log());
  ASSERT_GE(lines.size(), 15u) << log();
  EXPECT_EQ(lines[11], "node_exe=" + (app_ / "resources" / "node").string());
  // The url line is at the same index as on a good start, which places the failure after the
  // server's launch.
  EXPECT_THAT(lines[12], ::testing::StartsWith("url=http://127.0.0.1:"));
  EXPECT_THAT(lines[13], ::testing::StartsWith("panic="));
  // The end of this message is the dynamic loader's own text for a file that does not exist, so
  // the comparison depends on its exact wording.
  EXPECT_EQ(lines.back(),
            "Failed to setup app: error encountered during setup hook: cannot load the web view "
            "module: " +
                (app_ / PARVANE_WEBVIEW_MODULE_FILE).string() +
                ": cannot open shared object file: No such file or directory");
  // The server was started, and is gone before the crash dialog.
  EXPECT_EQ(dialogs(),
            "Parvane crashed\n"
            "Parvane failed to start. Check desktop-startup.log in LocalAppData\\Parvane.\n"
            "server: gone\n--\n");
}

}  // namespace
}  // namespace parvane::testing
