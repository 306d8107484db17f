// What the shell creates for the user is the user's alone, whatever umask it was started with;
// what exists already keeps the modes the user gave it.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "platform/os.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using testing::TempDir;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// The umask most systems give their users, for the length of one test.
class PrivateFiles : public ::testing::Test {
 protected:
  PrivateFiles() : saved_(::umask(022)) {}
  ~PrivateFiles() override { ::umask(saved_); }

  TempDir dir_;

 private:
  mode_t saved_;
};

TEST_F(PrivateFiles, NewFoldersAreOwnerOnlyAndExistingOnesKeepTheirModes) {
  const fs::path open = dir_ / "open";
  ASSERT_TRUE(create_dir_all(open));
  EXPECT_EQ(mode_of(open), 0755u);

  const fs::path nested = open / "a" / "b c" / "\xC3\xA9";
  ASSERT_TRUE(create_dir_all(nested, Privacy::owner_only));
  for (const fs::path& made : {open / "a", open / "a" / "b c", nested}) {
    EXPECT_EQ(mode_of(made), 0700u) << made;
  }
  EXPECT_EQ(mode_of(open), 0755u);

  // Again, over what exists now: nothing changes, and a trailing separator is fine.
  fs::permissions(nested, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
  ASSERT_TRUE(create_dir_all(nested / "", Privacy::owner_only));
  EXPECT_EQ(mode_of(nested), 0750u);
}

TEST_F(PrivateFiles, AFolderCannotBeMadeWhereAFileIs) {
  testing::write_text(dir_ / "file", "");
  EXPECT_FALSE(create_dir_all(dir_ / "file", Privacy::owner_only));
  EXPECT_FALSE(create_dir_all(dir_ / "file" / "below", Privacy::owner_only));
}

TEST_F(PrivateFiles, ANewAppendedFileIsOwnerOnlyAndAnExistingOneKeepsItsMode) {
  ASSERT_TRUE(open_append_shared(dir_ / "new.log", Privacy::owner_only));
  EXPECT_EQ(mode_of(dir_ / "new.log"), 0600u);
  ASSERT_TRUE(open_append_shared(dir_ / "shared.log"));
  EXPECT_EQ(mode_of(dir_ / "shared.log"), 0644u);
  ASSERT_TRUE(open_append_shared(dir_ / "shared.log", Privacy::owner_only));
  EXPECT_EQ(mode_of(dir_ / "shared.log"), 0644u);
}

TEST_F(PrivateFiles, AChildStartedOwnerOnlyCreatesOwnerOnlyFiles) {
  for (const Privacy privacy : {Privacy::owner_only, Privacy::system_default}) {
    const fs::path made = dir_ / (privacy == Privacy::owner_only ? "private" : "default");
    Result<Process> child =
        spawn_detached({.program = "/bin/sh",
                        .arguments = {"-c", "mkdir \"$0\" && : > \"$0/file\"", made.string()},
                        .environment = current_environment(),
                        .created_files = privacy});
    ASSERT_TRUE(child) << child.error().full_text();
    Result<ProcessExitWatch> watch = child->exit_watch();
    ASSERT_TRUE(watch);
    EXPECT_EQ(watch->wait(std::chrono::milliseconds(-1)), "exit code 0");
    const bool owner_only = privacy == Privacy::owner_only;
    EXPECT_EQ(mode_of(made), owner_only ? 0700u : 0755u);
    EXPECT_EQ(mode_of(made / "file"), owner_only ? 0600u : 0644u);
  }
}

}  // namespace
}  // namespace parvane::os
