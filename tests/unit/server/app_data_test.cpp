/*
 * Checks how the server's data folder is prepared and which database file in it is used. The
 * folder tests run prepare_app_data_dir on real temporary folders and compare the returned path or
 * the exact error text, so a change of wording fails them too. The database tests put files under
 * the known names into a fresh folder and ask choose_db_path for a path. The parameterised one
 * then looks at the folder again, because choosing must neither create nor remove a file.
 */
#include <gtest/gtest.h>

#include "server/choose_db_path.hpp"
#include "server/prepare_app_data_dir.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace parvane::server {
namespace {

using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

TEST(PrepareAppDataDir, CreatesTheFolderWithItsMissingParents) {
  TempDir root;
  const fs::path roaming = root / "home/.local/share";

  const Result<fs::path> dir = prepare_app_data_dir(roaming, "com.brevimo.tessory");

  ASSERT_TRUE(dir) << dir.error().full_text();
  EXPECT_EQ(dir.value(), roaming / "com.brevimo.tessory");
  EXPECT_TRUE(fs::is_directory(dir.value()));
  // Nothing but the folder: the database is the server's to create.
  EXPECT_TRUE(fs::is_empty(dir.value()));
  // A second call finds the folder already there and must still succeed, as it would on a later
  // start.
  EXPECT_TRUE(prepare_app_data_dir(roaming, "com.brevimo.tessory"));
}

TEST(PrepareAppDataDir, FailsWithUnknownPathWithoutARoamingFolder) {
  const Result<fs::path> dir = prepare_app_data_dir(std::nullopt, "com.brevimo.tessory");

  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().full_text(), "unknown path");
}

TEST(PrepareAppDataDir, ReportsTheSystemsReasonWhenTheFolderCannotBeCreated) {
  TempDir root;
  write_text(root / "roaming", "a file where a folder belongs");

  const Result<fs::path> dir = prepare_app_data_dir(root / "roaming", "com.brevimo.tessory");

  ASSERT_FALSE(dir);
  EXPECT_EQ(dir.error().full_text(), "Not a directory (os error 20)");
}

TEST(PrepareAppDataDir, ReportsARefusedCreation) {
  TempDir root;
  // The temporary root is opened to everyone so that the unprivileged code can reach the folder
  // inside it. That inner folder then lacks write permission, which makes creating an entry in it
  // the step that fails.
  fs::permissions(root.path(), fs::perms::all);
  fs::create_directories(root / "roaming");
  fs::permissions(root / "roaming", fs::perms::owner_read | fs::perms::owner_exec |
                                        fs::perms::others_read | fs::perms::others_exec);

  const int outcome = testing::run_unprivileged([&] {
    const Result<fs::path> dir = prepare_app_data_dir(root / "roaming", "com.brevimo.tessory");
    return !dir && dir.error().full_text() == "Permission denied (os error 13)" ? 0 : 1;
  });

  EXPECT_EQ(outcome, 0);
  EXPECT_FALSE(fs::exists(root / "roaming/com.brevimo.tessory"));
}

// The earlier name is Parvane's history: another application's database is always its own name.
TEST(ChooseDbPathOfAnotherApplication, IgnoresParvanesEarlierDatabase) {
  TempDir data;
  write_text(data / "tessory-desktop.db", "earlier");
  EXPECT_EQ(choose_db_path(data.path(), "ledger-lite-desktop.db"), data / "ledger-lite-desktop.db");
}

struct DbCase {
  bool current_present;
  bool earlier_present;
  const char* expected;
};

class ChooseDbPath : public ::testing::TestWithParam<DbCase> {};

TEST_P(ChooseDbPath, KeepsTheEarlierNameOnlyWhileItIsTheOnlyOne) {
  TempDir data;
  if (GetParam().current_present) {
    write_text(data / "parvane-desktop.db", "current");
  }
  if (GetParam().earlier_present) {
    write_text(data / "tessory-desktop.db", "earlier");
  }

  EXPECT_EQ(choose_db_path(data.path()), data / GetParam().expected);
  EXPECT_EQ(fs::exists(data / "parvane-desktop.db"), GetParam().current_present);
  EXPECT_EQ(fs::exists(data / "tessory-desktop.db"), GetParam().earlier_present);
}

// The rows cover the four combinations of the two flags. The earlier name wins only for false,
// true; with neither file present the current name is returned although nothing exists there yet.
INSTANTIATE_TEST_SUITE_P(Presence, ChooseDbPath,
                         ::testing::Values(DbCase{false, false, "parvane-desktop.db"},
                                           DbCase{true, false, "parvane-desktop.db"},
                                           DbCase{false, true, "tessory-desktop.db"},
                                           DbCase{true, true, "parvane-desktop.db"}));

}  // namespace
}  // namespace parvane::server
