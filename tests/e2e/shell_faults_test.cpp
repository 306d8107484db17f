// The installed shell under faults a user meets: a data folder it cannot write, a key path that
// holds no key, two starts at once, signals, a server that dies. Whatever happens, the key is
// never lost and no server is left behind.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <functional>

#include "installed_shell.hpp"
#include "support/loopback_listener.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;
using ::testing::HasSubstr;
using ::testing::StartsWith;

// Wall-clock time in milliseconds since the epoch. It has to be the system clock, because the
// result is subtracted from a time that another process wrote into its report, and a steady clock
// need not share its starting point with that.
std::int64_t now_ms() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

TEST_F(InstalledShellTest, AReadOnlyDataFolderFailsTheStartOnTheKeyAndStartsNothing) {
  install_node();
  install_web_app();
  record_dialogs();
  hand_home_to_nobody();
  // The server's log stays writable, so only the key can stop the start.
  fs::create_directories(data_dir());
  // The log has to exist before the folder is closed below, since a folder without write
  // permission accepts no new files but still lets existing ones be opened for writing.
  write_text(data_dir() / "next-server.log", "");
  run_command({"chown", "-R", "nobody:nogroup", (home() / "data").string()});
  fs::permissions(data_dir() / "next-server.log", fs::perms::all);
  // Mode 0555: the folder can be entered and listed, but nothing can be created in it. This comes
  // last, after the log is written and the owner changed.
  fs::permissions(data_dir(), fs::perms::owner_read | fs::perms::owner_exec |
                                  fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);

  // Root ignores permission bits, so the read-only folder stops the key from being stored only
  // when the shell runs as an ordinary user.
  auto shell = start({.unprivileged = true});
  EXPECT_EQ(shell->wait_for_exit(10s), 101) << shell_output();

  const std::string key_file = (data_dir() / "app-encryption.key").string();
  EXPECT_THAT(log(), HasSubstr("spawn_next_server_error=Cannot store the encryption key file " +
                               key_file + ": Permission denied (os error 13)\n"));
  EXPECT_THAT(dialogs(), StartsWith("Parvane failed to start\n"
                                    "Cannot store the encryption key file " +
                                    key_file + ": Permission denied (os error 13)\n"));
  EXPECT_FALSE(fs::exists(data_dir() / "app-encryption.key"));
  EXPECT_FALSE(fs::exists(root_ / "report")) << "a server was started";
}

// One kind of unusable key path. The name becomes the test's suffix, and make puts the object at
// the key file's path, whose parent folder must already exist.
struct KeyPathCase {
  std::string name;
  std::function<void(const fs::path&)> make;
  std::string error;  // the message after the key file's path

  // GoogleTest finds this by argument-dependent lookup and prints the case's name in failures
  // instead of the struct's raw bytes.
  friend void PrintTo(const KeyPathCase& c, std::ostream* out) { *out << c.name; }
};

class UnreadableKeyPath : public InstalledShellTest,
                          public ::testing::WithParamInterface<KeyPathCase> {};

// The limits matter as much as the message. Reading /dev/zero to its end never finishes and
// opening a FIFO for reading blocks until a writer comes, so a shell that simply read the path
// would exceed the 2 seconds or the 50 MiB.
TEST_P(UnreadableKeyPath, FailsAtOnceNamingTheFileWithLittleMemory) {
  install_node();
  install_web_app();
  record_dialogs();
  fs::create_directories(data_dir());
  const fs::path key_file = data_dir() / "app-encryption.key";
  GetParam().make(key_file);

  auto shell = start();
  EXPECT_EQ(shell->wait_for_exit(2s), 101) << log();
  EXPECT_LT(shell->peak_rss_kib(), 50 * 1024);

  // The leading colon selects the sentence. ": not a regular file" gives "Cannot read the
  // encryption key file <path>: not a regular file", while "contains a NUL character" gives "The
  // encryption key file <path> contains a NUL character".
  const std::string message =
      GetParam().error.starts_with(":")
          ? "Cannot read the encryption key file " + key_file.string() + GetParam().error
          : "The encryption key file " + key_file.string() + " " + GetParam().error;
  EXPECT_THAT(log(), HasSubstr("spawn_next_server_error=" + message + "\n"));
  EXPECT_THAT(dialogs(), StartsWith("Parvane failed to start\n" + message + "\n"));
  EXPECT_FALSE(fs::exists(root_ / "report")) << "a server was started";
}

// The large file holds 1 << 20 = 1048576 bytes, sixteen times the 65536 allowed. The NUL case
// passes its length, 3 + 1 + 3 = 7, because a string built from the bare literal would end at the
// NUL and hold just "key".
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableKeyPath,
    ::testing::Values(
        KeyPathCase{"LinkToDevZero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                    ": not a regular file"},
        KeyPathCase{"Fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
                    ": not a regular file"},
        KeyPathCase{"OneMegabyte",
                    [](const fs::path& p) { write_text(p, std::string(1 << 20, 'k')); },
                    ": larger than 65536 bytes"},
        KeyPathCase{"HoldingANul",
                    [](const fs::path& p) { write_text(p, std::string("key\0key", 7)); },
                    "contains a NUL character"}),
    [](const auto& info) { return info.param.name; });

// Two starts at the same moment on a fresh data folder: one server, one window, one key.
TEST_F(InstalledShellTest, TwoStartsAtOnceGiveOneServerWhoseKeyIsTheStoredKey) {
  install_node();
  install_web_app();
  // The outcome depends on timing, so the race is run twenty times. Each round removes the home
  // folder and the reports, so that a new key is made and the counts below start from zero.
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    fs::remove_all(home());
    fs::remove(root_ / "report");
    auto first = start();
    auto second = start();

    ASSERT_TRUE(wait_for_report("page", 60s)) << log() << shell_output();
    // The later start hands over to the running one and ends, whichever of the two it was.
    const auto one_ended = [&] {
      // A wait of 0ms only polls: it gives an empty optional while the process still runs.
      return first->wait_for_exit(0ms).has_value() || second->wait_for_exit(0ms).has_value();
    };
    ASSERT_TRUE(wait_until(one_ended, 30s));
    Child& ended = first->wait_for_exit(0ms) ? *first : *second;
    Child& running = first->wait_for_exit(0ms) ? *second : *first;
    EXPECT_EQ(ended.wait_for_exit(0ms), 0);
    EXPECT_THAT(log(), HasSubstr("instance_already_running=true\n"));

    const std::vector<Json> servers = wait_for_reports("listening", 1, 1s);
    // Comparing hashes shows that the server was given the key that ended up on disk, not one made
    // by the start that lost the race.
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]["env"]["APP_ENCRYPTION_KEY_SHA256"],
              sha256_hex(read_text(data_dir() / "app-encryption.key")));
    EXPECT_EQ(find_windows("Parvane").size(), 1u);

    close(running);
    const int server_pid = servers[0]["pid"];
    EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 2s));
    // Exactly one server ever reported itself.
    EXPECT_EQ(wait_for_reports("listening", 2, 0ms).size(), 1u);
  }
}

TEST_F(InstalledShellTest, ASecondStartBringsTheRunningWindowForwardAndStartsNothing) {
  install_node();
  install_web_app();
  auto first = start();
  ASSERT_TRUE(wait_for_report("page", 60s)) << log() << shell_output();
  const std::vector<std::string> windows = find_windows("Parvane");
  ASSERT_EQ(windows.size(), 1u);
  const auto focused = [] { return lines_of(run_command({"xdotool", "getwindowfocus"}).output); };
  // The window must not have the focus yet, or the check after the second start would prove
  // nothing.
  ASSERT_NE(focused(), windows);

  auto second = start();
  EXPECT_EQ(second->wait_for_exit(30s), 0);
  EXPECT_TRUE(wait_until([&] { return focused() == windows; }, 5s));
  // Asking for two reports lets a second server show up in the count; asking for one could hide
  // it.
  EXPECT_EQ(wait_for_reports("listening", 2, 0ms).size(), 1u);
  // The leading newline keeps a mode line at the very top of the log from matching, so these lines
  // belong to a later start.
  EXPECT_THAT(log(), HasSubstr("\nmode=production\ninstance_already_running=true\n"));
}

TEST_F(InstalledShellTest, ATermSignalClosesTheShellAndStopsTheServerAndItsChild) {
  install_node();
  install_web_app();
  auto shell = start({.extra_env = {{"WEBAPP_START_CHILD", "1"}}});
  ASSERT_TRUE(wait_for_report("page", 60s)) << log() << shell_output();
  // No waiting is needed: the page was served by this server, so its report is already there.
  const Json listening = *wait_for_report("listening", 0ms);
  const int server_pid = listening["pid"];
  const int child_pid = listening["childPid"];
  // Without this, a child that never ran would pass the check that it is gone. The signal goes to
  // the shell's pid alone.
  ASSERT_TRUE(process_alive(child_pid));

  ::kill(shell->pid(), SIGTERM);

  EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 2s));
  EXPECT_TRUE(wait_until([&] { return !process_alive(child_pid); }, 2s));
  EXPECT_EQ(shell->wait_for_exit(10s), 0);
}

TEST_F(InstalledShellTest, ATermSignalDuringTheWaitForTheServerEndsTheStartQuietly) {
  install_node();
  install_web_app(fixture_path("never-listens"));
  record_dialogs();
  auto shell = start();
  // This server never shows a page, so its pid file is the sign that it runs. Waiting for content
  // also keeps std::stoi from throwing on an empty string.
  ASSERT_TRUE(wait_until([&] { return !read_text(root_ / "pid").empty(); }, 10s));
  const int server_pid = std::stoi(read_text(root_ / "pid"));

  ::kill(shell->pid(), SIGTERM);

  EXPECT_EQ(shell->wait_for_exit(2s), 0);
  EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 2s));
  // A requested end is not a failed start: neither a dialog nor the timeout line may appear.
  EXPECT_EQ(dialogs(), "");
  EXPECT_EQ(log().find("wait_for_tcp_timeout"), std::string::npos);
}

TEST_F(InstalledShellTest, AKilledShellTakesTheServerWithIt) {
  install_node();
  install_web_app();
  auto shell = start();
  ASSERT_TRUE(wait_for_report("page", 60s)) << log() << shell_output();
  const int server_pid = (*wait_for_report("listening", 0ms))["pid"];

  shell->kill();

  EXPECT_TRUE(wait_until([&] { return !process_alive(server_pid); }, 2s));
}

TEST_F(InstalledShellTest, AServerThatDiesUnderTheWindowEndsTheShellAndNothingTakesItsPlace) {
  install_node();
  install_web_app();
  record_dialogs();
  // The server ends by itself after 3 seconds, and the dialog is held open so that the checks
  // below can run while it is showing.
  auto shell =
      start({.extra_env = {{"WEBAPP_EXIT_AFTER_MS", "3000"}, {"DIALOG_HOLD_SECONDS", "3"}}});
  ASSERT_TRUE(wait_for_report("page", 60s)) << log() << shell_output();
  const Json listening = *wait_for_report("listening", 0ms);
  const std::uint16_t port = std::stoi(listening["env"]["PORT"].get<std::string>());

  const std::optional<Json> exiting = wait_for_report("exiting", 10s);
  ASSERT_TRUE(exiting);
  // Another program takes the port the moment it is free.
  // Another local program that binds the port as soon as it is free and waits for visitors.
  const LoopbackListener squatter(port, {.patience = 2s});
  // If the port were not taken, the checks that nobody visits it would pass without meaning
  // anything.
  ASSERT_TRUE(squatter.listening());
  ASSERT_TRUE(
      wait_until([&] { return dialogs().find("Parvane stopped") != std::string::npos; }, 5s));
  // Measured from the time the server itself reported, so the bound covers noticing the exit as
  // well as showing the dialog.
  EXPECT_LE(now_ms() - (*exiting)["at"].get<std::int64_t>(), 2000);
  EXPECT_THAT(log(), HasSubstr("\nnext_server_exited=exit code 3\n"));
  // While the user reads the dialog, the window is gone and nothing asks the newcomer for a page.
  EXPECT_TRUE(find_windows("Parvane").empty());
  EXPECT_FALSE(squatter.visited_within(2s));

  EXPECT_EQ(shell->wait_for_exit(10s), 101);
  // The whole record is compared, not just its start, so a second dialog would fail the test too.
  EXPECT_EQ(dialogs(),
            "Parvane stopped\n"
            "The local server stopped unexpectedly.\n\nLog: " +
                log_path().string() +
                "\n\nNext server log is in the app data directory.\n"
                "server: gone\n--\n");
  // Looks once more after the shell has exited, in case its ending caused a late request.
  EXPECT_FALSE(squatter.visited_within(500ms));
}

}  // namespace
}  // namespace parvane::testing
