// The installed shell's endings that start a successor, with the shell's own instance lock and
// server: a restart through the process command, and an installer hand-off to an installer that
// starts the program again at once. The new copy must find the lock free and start its own
// server and window, never bring the ending copy's window to the front and exit.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "bridge/role_names.hpp"
#include "installed_shell.hpp"
#include "support/fake_installer.hpp"
#include "support/http_test_server.hpp"
#include "support/minisign_keys.hpp"
#include "support/zip_archive.hpp"
#include "update/update_platform.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::Not;

class ShellEndingsTest : public InstalledShellTest {
 protected:
  ShellEndingsTest() {
    install_node();
    install_web_app(fixture_path("ending-webapp"));
    install_program(bin_dir() / "granted_shell_host");
  }

  std::unique_ptr<Child> start_ending(const std::string& ending) {
    const Json updater = {{"endpoints", {files_.url("/feed")}},
                          {"pubkey", keys_.pubkey_base64()},
                          {"dangerousInsecureTransportProtocol", true}};
    fs::create_directories(root_ / "tmp");
    return start({.extra_env = {
                      {"WEBAPP_ENDING", ending},
                      {"WEBAPP_BRIDGE_OBJECT", std::string(bridge::names::kBridgeObject)},
                      {"WEBAPP_CHANNEL_PREFIX", std::string(bridge::names::kChannelArgumentPrefix)},
                      {"PARVANE_TEST_UPDATER_SETTINGS", updater.dump()},
                      {"TMPDIR", (root_ / "tmp").string()},
                  }});
  }

  // Offers version 1.2.0 of `package` for this platform, signed with the test's key.
  void serve_update(const std::string& package) {
    const update::UpdatePlatform platform = update::current_update_platform();
    files_.answer("/package", {.body = package, .content_type = "application/octet-stream"});
    const Json feed = {{"version", "1.2.0"},
                       {"platforms",
                        {{platform.os + "-" + platform.arch,
                          {{"signature", keys_.sign(package)}, {"url", files_.url("/package")}}}}}};
    files_.answer("/feed", {.body = feed.dump()});
  }

  // The first copy has ended with 0 and its server with it; the second copy runs with a server
  // of its own that shows its page, and ends when its window is closed.
  void expect_successor_took_over(Child& first) {
    EXPECT_EQ(first.wait_for_exit(60s), 0) << log() << shell_output();
    const std::vector<Json> pages = wait_for_reports("page", 2, 60s);
    ASSERT_EQ(pages.size(), 2u) << log() << shell_output();
    EXPECT_EQ(pages[1]["generation"], 1);
    const std::vector<Json> servers = wait_for_reports("listening", 2, 1s);
    ASSERT_EQ(servers.size(), 2u);
    const int first_server = servers[0]["pid"];
    const int second_server = servers[1]["pid"];
    const int second_shell = servers[1]["ppid"];
    EXPECT_EQ(servers[0]["ppid"], first.pid());
    EXPECT_NE(second_shell, first.pid());
    EXPECT_TRUE(wait_until([&] { return !process_alive(first_server); }, 5s));
    EXPECT_TRUE(process_alive(second_shell));
    EXPECT_TRUE(process_alive(second_server));
    // The second start found the lock free: it never asked the first to show itself.
    EXPECT_THAT(log(), Not(HasSubstr("instance_already_running")));
    EXPECT_THAT(log(), Not(HasSubstr("panic=")));
    EXPECT_EQ(lines_of(log()).front(), "mode=production");
    EXPECT_EQ(find_windows("Parvane").size(), 1u);
    EXPECT_FALSE(wait_for_report("failed", 0s)) << *wait_for_report("failed", 0s);

    EXPECT_EQ(run_command({(bin_dir() / "x_close_window").string(), "Parvane"}).exit_code, 0);
    EXPECT_TRUE(wait_until([&] { return !process_alive(second_shell); }, 30s));
    EXPECT_TRUE(wait_until([&] { return !process_alive(second_server); }, 5s));
  }

  HttpTestServer files_;
  MinisignKeys keys_{root_ / "keys"};
};

TEST_F(ShellEndingsTest, ARestartedShellFindsTheLockFreeAndStartsItsOwnServerAndWindow) {
  auto first = start_ending("restart");
  expect_successor_took_over(*first);
}

TEST_F(ShellEndingsTest, TheProgramAnInstallerStartsAtOnceFindsTheLockFreeAndStarts) {
  const fs::path record = root_ / "installer-arguments.txt";
  serve_update(
      make_zip({{.name = "setup.exe", .content = restarting_installer(record, executable())}}));
  auto first = start_ending("install");
  expect_successor_took_over(*first);
  EXPECT_EQ(read_text(record), "/P\n/R\n/UPDATE\n/ARGS\n");
}

// Everything that can be checked is checked while the page can still hear of it; a refusal that
// only the start itself reveals comes after the windows and the server have gone, and is not
// passed off as a hand-off: the startup log and the crash dialog tell of it, and the exit code
// is 101.
TEST_F(ShellEndingsTest, AnInstallerTheSystemRefusesOnceTheShellHasEndedIsReportedNotHidden) {
  record_dialogs();
  // An executable installer in a form this system does not run.
  serve_update("MZ not a program this system runs");
  auto first = start_ending("install");
  EXPECT_EQ(first->wait_for_exit(60s), 101) << log() << shell_output();
  const std::vector<Json> servers = wait_for_reports("listening", 1, 1s);
  ASSERT_EQ(servers.size(), 1u);
  const int server = servers[0]["pid"];
  EXPECT_TRUE(wait_until([&] { return !process_alive(server); }, 5s));
  EXPECT_THAT(log(), HasSubstr("the installer could not be started: The installer could not be "
                               "started: "));
  EXPECT_THAT(dialogs(), HasSubstr("Parvane crashed\n"));
  EXPECT_FALSE(wait_for_report("failed", 0s));
  EXPECT_TRUE(find_windows("Parvane").empty());
}

}  // namespace
}  // namespace parvane::testing
