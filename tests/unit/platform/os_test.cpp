/*
 * Checks the parts of the operating-system layer that depend on Linux: error texts, environment
 * values, the XDG folders, symbolic links and permission bits. Most tests prepare a temporary
 * folder or changed environment variables, call one function and then look at the result with the
 * system's own calls. Those that change variables do so through a ScopedEnv, and the read-only
 * folder test runs its call without privileges, since permission bits do not hold root back.
 */
#include "platform/os.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>

#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace parvane::os {
namespace {

using testing::read_text;
using testing::ScopedEnv;
using testing::TempDir;
using testing::write_text;

TEST(OsErrorText, IsTheSystemMessageWithTheCode) {
  EXPECT_EQ(os_error_text(ENOENT), "No such file or directory (os error 2)");
  EXPECT_EQ(os_error_text(EACCES), "Permission denied (os error 13)");
}

TEST(EnvVar, AValueThatIsNotUnicodeCountsAsUnset) {
  ScopedEnv env;
  // C3 A9 is a well-formed UTF-8 letter, whereas FF can never occur in UTF-8, so the second value
  // has to come back as if it were not set.
  env.set("PARVANE_TEST_VALUE", "ok \xC3\xA9");
  EXPECT_EQ(env_var("PARVANE_TEST_VALUE"), "ok \xC3\xA9");
  env.set("PARVANE_TEST_VALUE", "bad \xFF");
  EXPECT_EQ(env_var("PARVANE_TEST_VALUE"), std::nullopt);
  env.unset("PARVANE_TEST_VALUE");
  EXPECT_EQ(env_var("PARVANE_TEST_VALUE"), std::nullopt);
}

TEST(KnownFolders, FollowTheXdgRulesAndFallBackToHome) {
  ScopedEnv env;
  env.set("HOME", "/home/ana");
  env.set("XDG_DATA_HOME", "/data");
  // The XDG rules accept only absolute paths, so this value is passed over and the state folder is
  // derived from HOME, while the absolute data path is taken as it is.
  env.set("XDG_STATE_HOME", "relative/is/ignored");
  EXPECT_EQ(roaming_data_dir(), fs::path("/data"));
  EXPECT_EQ(local_data_dir(), fs::path("/home/ana/.local/state"));
  env.unset("XDG_DATA_HOME");
  EXPECT_EQ(roaming_data_dir(), fs::path("/home/ana/.local/share"));
  // With neither an XDG value nor HOME there is nothing to build a path from, and the answer is
  // empty and not a relative path.
  env.unset("HOME");
  env.unset("XDG_STATE_HOME");
  EXPECT_EQ(roaming_data_dir(), std::nullopt);
  EXPECT_EQ(local_data_dir(), std::nullopt);
}

TEST(PathExists, FollowsLinks) {
  TempDir dir;
  write_text(dir / "file", "x");
  fs::create_symlink(dir / "file", dir / "good-link");
  // The link itself exists, but its target does not: what counts is what the link leads to.
  fs::create_symlink(dir / "missing", dir / "dangling-link");
  EXPECT_TRUE(path_exists(dir / "good-link"));
  EXPECT_FALSE(path_exists(dir / "dangling-link"));
}

TEST(ReplaceFileAtomically, WritesTheWholeContentOwnerOnlyAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path key = dir / "app-encryption.key";
  write_text(key, "old");
  ASSERT_TRUE(replace_file_atomically(key, "new content", true).ok());
  EXPECT_EQ(read_text(key), "new content");
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  // The mask drops the file type bits. The file was there before with its own mode, so 0600 shows
  // that the replacement does not inherit the old one.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

TEST(ReplaceFileAtomically, FailsWithoutTouchingTheFileInAReadOnlyFolder) {
  TempDir dir;
  const fs::path folder = dir / "locked";
  // No line here makes the folder, so the test relies on write_text to create it along with the
  // file.
  write_text(folder / "key", "kept");
  // Opens the outer folder to everyone, so that the unprivileged call can reach the inner one and
  // fails there, not on the way.
  fs::permissions(dir.path(), fs::perms::all, fs::perm_options::add);
  // Read and search but no write: no entry can be added or renamed in this folder, which is what a
  // replacement needs.
  fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  // The file itself stays writable for all, so writing into it directly would succeed. The failure
  // therefore shows that the content is only ever swapped in through the folder.
  fs::permissions(folder / "key", fs::perms::all);
  const int failed = testing::run_unprivileged(
      [&] { return replace_file_atomically(folder / "key", "new", false).ok() ? 0 : 1; });
  EXPECT_EQ(failed, 1);
  EXPECT_EQ(read_text(folder / "key"), "kept");
}

TEST(CreateFileAtomically, MakesTheFileOwnerOnly) {
  TempDir dir;
  const fs::path key = dir / "app-encryption.key";
  Result<bool> created = create_file_atomically(key, "first", true);
  ASSERT_TRUE(created) << created.error().full_text();
  struct stat info {};
  ASSERT_EQ(::stat(key.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST(ReadRegularFile, ReadsUpToTheLimitAndRefusesEverythingElse) {
  TempDir dir;
  write_text(dir / "small", "12345");
  // The limit is inclusive: 5 bytes pass with a limit of 5 and fail with 4.
  EXPECT_EQ(read_regular_file(dir / "small", 5).value(), "12345");
  Result<std::string> large = read_regular_file(dir / "small", 4);
  ASSERT_FALSE(large);
  EXPECT_EQ(large.error().message(), "larger than 4 bytes");
  // A device that never ends: its kind has to be refused, as reading it until the end would not
  // return.
  Result<std::string> device = read_regular_file("/dev/zero", 4);
  ASSERT_FALSE(device);
  EXPECT_EQ(device.error().message(), "not a regular file");
  Result<std::string> missing = read_regular_file(dir / "missing", 4);
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
}

}  // namespace
}  // namespace parvane::os
