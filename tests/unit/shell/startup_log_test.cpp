/*
 * Checks where the startup log is written and that a failed write never reaches the caller. The
 * fixture points the local data folder at a temporary one, and the tests place current or legacy
 * files there before calling startup_log_path or write_startup_log. The path depends on which
 * files exist at that moment, so the setup has to come before the call. The fallback tests remove
 * the local data folder altogether and expect a relative file name.
 */
#include "shell/startup_log.hpp"

#include <gtest/gtest.h>
#include <unistd.h>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace parvane::shell {
namespace {

using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

// The local data folder stands in for %LOCALAPPDATA%.
class StartupLogTest : public ::testing::Test {
 protected:
  StartupLogTest() { env_.set("XDG_STATE_HOME", local_.path().string()); }

  fs::path current() const { return local_ / "Parvane" / "desktop-startup.log"; }
  fs::path legacy() const { return local_ / "Tessory" / "desktop-startup.log"; }

  TempDir local_;
  ScopedEnv env_;
};

TEST_F(StartupLogTest, FirstEntryCreatesTheFolderAndTheCurrentFile) {
  write_startup_log("mode=production");
  EXPECT_EQ(read_text(current()), "mode=production\n");
  EXPECT_FALSE(fs::exists(legacy()));
}

TEST_F(StartupLogTest, ASecondStartAppendsAfterTheFirst) {
  write_startup_log("mode=production");
  write_startup_log("url=http://127.0.0.1:5000");
  write_startup_log("mode=production");
  EXPECT_EQ(read_text(current()), "mode=production\nurl=http://127.0.0.1:5000\nmode=production\n");
}

TEST_F(StartupLogTest, AnInstallationWithOnlyTheLegacyFileKeepsWritingToIt) {
  write_text(legacy(), "mode=production\n");
  EXPECT_EQ(startup_log_path(), legacy());
  write_startup_log("url=x");
  EXPECT_EQ(read_text(legacy()), "mode=production\nurl=x\n");
  // Not even the current file's folder may appear: creating it would leave two log locations for
  // one installation.
  EXPECT_FALSE(fs::exists(current().parent_path()));
}

TEST_F(StartupLogTest, WithBothFilesTheCurrentOneWins) {
  write_text(legacy(), "old\n");
  // An empty file is enough: its existence selects the current log, not its content.
  write_text(current(), "");
  write_startup_log("mode=production");
  EXPECT_EQ(read_text(current()), "mode=production\n");
  EXPECT_EQ(read_text(legacy()), "old\n");
}

TEST_F(StartupLogTest, AFolderNamedLikeTheLegacyFileCountsAsPresent) {
  fs::create_directories(legacy());
  EXPECT_EQ(startup_log_path(), legacy());
  write_startup_log("lost");  // cannot open a folder for appending; nothing is thrown
  EXPECT_FALSE(fs::exists(current()));
}

TEST_F(StartupLogTest, MultiLineValuesAndNonAsciiTextAreWrittenUnchanged) {
  write_startup_log("panic=at x:1:2:\nsecond line \xC3\xA9");
  EXPECT_EQ(read_text(current()), "panic=at x:1:2:\nsecond line \xC3\xA9\n");
}

// Another application's log is its own: in a folder named after it, and never in the file
// Parvane kept from before its rename.
TEST_F(StartupLogTest, AnotherApplicationWritesUnderItsOwnNameAndNeverToParvanesEarlierFile) {
  const StartupLogNames names =
      startup_log_names("Ledger Lite", "com.example.ledger", "ledger-lite");
  EXPECT_EQ(names.fallback_file, "ledger-lite-desktop-startup.log");
  write_text(legacy(), "parvane\n");
  // The legacy file is present, yet these names ignore it. The next check uses the same files with
  // the application's own names and does find it, so the names alone make the difference.
  EXPECT_EQ(startup_log_path(names), local_ / "Ledger Lite" / "desktop-startup.log");
  EXPECT_EQ(startup_log_path(startup_log_names("Parvane", "com.brevimo.tessory", "parvane")),
            legacy());
}

TEST(StartupLogFallback, WithoutALocalDataFolderTheLogIsARelativeFile) {
  TempDir cwd;
  ScopedEnv env;
  env.unset("XDG_STATE_HOME");
  env.unset("HOME");
  const fs::path previous = fs::current_path();
  // The fallback is relative, so it lands in whatever folder is current. A temporary one keeps it
  // out of the folder the tests were started from.
  fs::current_path(cwd.path());
  EXPECT_EQ(startup_log_path(), fs::path("parvane-desktop-startup.log"));
  write_startup_log("mode=production");
  // The current folder belongs to the whole process, so it is put back before anything is checked
  // and before cwd is deleted.
  fs::current_path(previous);
  EXPECT_EQ(read_text(cwd / "parvane-desktop-startup.log"), "mode=production\n");
}

TEST(StartupLogFallback, AHomeThatIsNotUnicodeCountsAsUnset) {
  ScopedEnv env;
  env.unset("XDG_STATE_HOME");
  // The byte 0xFF never occurs in valid UTF-8. Such a HOME must give the same relative name as no
  // HOME at all.
  env.set("HOME", "/home/\xFF");
  EXPECT_EQ(startup_log_path(), fs::path("parvane-desktop-startup.log"));
}

TEST_F(StartupLogTest, AReadOnlyLogLosesTheEntryAndDoesNotStopTheCaller) {
  write_text(current(), "kept\n");
  // Let the unprivileged writer reach the file, but not write it or create anything beside it.
  for (fs::path p = current().parent_path(); p != local_.path().parent_path();
       p = p.parent_path()) {
    // Applies to the log's folder and the temporary folder above it; the loop stops before that
    // folder's parent. Others need the execute bit to pass through, and without the write bit they
    // cannot create files there.
    fs::permissions(p, fs::perms::owner_all | fs::perms::others_read | fs::perms::others_exec);
  }
  fs::permissions(current(), fs::perms::owner_read | fs::perms::others_read);
  // Permission bits do not hold back root, so the writes run without privileges. The 42 comes back
  // only if both calls returned normally.
  const int result = testing::run_unprivileged([] {
    write_startup_log("lost");
    write_startup_log("also lost");
    return 42;
  });
  EXPECT_EQ(result, 42);
  EXPECT_EQ(read_text(current()), "kept\n");
}

TEST_F(StartupLogTest, AFolderThatCannotBeCreatedLosesTheEntry) {
  // A regular file occupies the folder's name, so the folder cannot be created. The file must keep
  // its content and the call must not throw.
  write_text(local_ / "Parvane", "a file where the folder should be");
  write_startup_log("lost");
  EXPECT_EQ(read_text(local_ / "Parvane"), "a file where the folder should be");
}

}  // namespace
}  // namespace parvane::shell
