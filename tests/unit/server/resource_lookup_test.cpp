/*
 * Checks where the server's bundled files are looked for: the folder with server.js, the Node
 * runtime and the resource folder itself. The finders take a base folder and return the first
 * match from a fixed list of places below it, or nullopt. find_in_two_passes runs such a finder on
 * the raw form of a folder and then, if that finds nothing, on the normalised form. The tests
 * build small trees of empty files, since only the presence of a name matters.
 */
#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "server/find_next_root.hpp"
#include "server/find_node_exe.hpp"
#include "server/path_forms.hpp"
#include "server/resolve_resource_dir.hpp"
#include "support/temp_dir.hpp"

namespace parvane::server {
namespace {

using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

TEST(FindNextRoot, PrefersTheFirstCandidateWhenSeveralHoldServerJs) {
  TempDir base;
  write_text(base / "next/server.js", "");
  write_text(base / "resources/next/server.js", "");
  write_text(base / "resources/resources/_up_/desktop/next/server.js", "");

  EXPECT_EQ(find_next_root(base.path()), base / "next");
}

// The first two candidates exist as folders but hold no server.js, so they are passed over. Of the
// two that do hold it, the one under _up_ comes earlier in the order.
TEST(FindNextRoot, IgnoresAnEarlierFolderWithoutServerJs) {
  TempDir base;
  fs::create_directories(base / "next");
  fs::create_directories(base / "resources/next");
  write_text(base / "resources/_up_/desktop/next/server.js", "");
  write_text(base / "resources/resources/next/server.js", "");

  EXPECT_EQ(find_next_root(base.path()), base / "resources/_up_/desktop/next");
}

TEST(FindNextRoot, TriesTheCandidatesInTheirFixedOrder) {
  const std::vector<fs::path> order{
      "next",
      "resources/next",
      "desktop/next",
      "resources/desktop/next",
      "_up_/desktop/next",
      "resources/_up_/desktop/next",
      "resources/resources/next",
      "resources/resources/desktop/next",
      "resources/resources/_up_/desktop/next",
  };
  // Filling the candidates from the last to the first, each new one must take over.
  TempDir base;
  // Each step adds a candidate that ranks above those already filled. A wrong position for one of
  // the nine would make an older match win at some step.
  for (auto candidate = order.rbegin(); candidate != order.rend(); ++candidate) {
    write_text(base / *candidate / "server.js", "");
    EXPECT_EQ(find_next_root(base.path()), base / *candidate);
  }
}

// Only the existence of the name server.js counts, not its type. The linked file is added under
// resources/next, which ranks before desktop/next, so the result must switch to it.
TEST(FindNextRoot, CountsAFolderNamedServerJsAndFollowsLinks) {
  TempDir base;
  fs::create_directories(base / "desktop/next/server.js");
  EXPECT_EQ(find_next_root(base.path()), base / "desktop/next");

  write_text(base / "elsewhere/server.js", "");
  fs::create_directories(base / "resources/next");
  fs::create_symlink(base / "elsewhere/server.js", base / "resources/next/server.js");
  EXPECT_EQ(find_next_root(base.path()), base / "resources/next");
}

TEST(FindNextRoot, RejectsADanglingLinkAndFindsNothingInAnEmptyTree) {
  TempDir base;
  fs::create_directories(base / "next");
  // The link's target does not exist, and the existence check follows links, so the candidate
  // counts as empty.
  fs::create_symlink(base / "gone.js", base / "next/server.js");

  EXPECT_EQ(find_next_root(base.path()), std::nullopt);
}

TEST(FindNodeExe, PrefersTheRuntimeInTheBaseFolder) {
  TempDir base;
  write_text(base / "resources" / kNodeRuntimeName, "");
  EXPECT_EQ(find_node_exe(base.path()), base / "resources" / kNodeRuntimeName);

  // The runtime under resources stays in place, so this shows precedence and not merely a second
  // location.
  write_text(base / kNodeRuntimeName, "");
  EXPECT_EQ(find_node_exe(base.path()), base / kNodeRuntimeName);
}

TEST(FindNodeExe, FindsNothingDeeperThanResources) {
  TempDir base;
  write_text(base / "resources/resources" / kNodeRuntimeName, "");
  write_text(base / "next" / kNodeRuntimeName, "");

  EXPECT_EQ(find_node_exe(base.path()), std::nullopt);
}

TEST(FindInTwoPasses, UsesTheRawFolderFirst) {
  TempDir root;
  write_text(root / "raw/next/server.js", "");
  write_text(root / "plain/next/server.js", "");

  const std::optional<PathForms> found =
      find_in_two_passes(find_next_root, {root / "raw", root / "plain"});

  ASSERT_TRUE(found);
  EXPECT_EQ(found->raw, root / "raw/next");
  EXPECT_EQ(found->normalised, root / "raw/next");
}

TEST(FindInTwoPasses, FallsBackToTheNormalisedFolderWithEqualForms) {
  TempDir root;
  write_text(root / "resources/next/server.js", "");
  // On a POSIX system backslashes are ordinary characters, and the text no longer starts with a
  // slash. It is therefore a relative path that does not exist, and the first pass finds nothing.
  const fs::path prefixed = R"(\\?\)" + root.path().native();

  const std::optional<PathForms> found =
      find_in_two_passes(find_next_root, {prefixed, root.path()});

  ASSERT_TRUE(found);
  // Both forms come from the normalised folder, so the prefix must not reappear in raw.
  EXPECT_EQ(found->raw, root / "resources/next");
  EXPECT_EQ(found->normalised, root / "resources/next");
  EXPECT_EQ(find_in_two_passes(find_node_exe, {prefixed, root.path()}), std::nullopt);
}

TEST(ResolveResourceDir, UsesTheFolderTheShellReports) {
  TempDir reported;
  EXPECT_EQ(resolve_resource_dir(reported.path()), reported.path());
}

TEST(ResolveResourceDir, FallsBackToResourcesBesideTheExecutable) {
  const Result<fs::path> executable = os::executable_path();
  ASSERT_TRUE(executable);

  // Only the path is compared; the test does not create this folder, so the fallback must not
  // depend on its existence.
  EXPECT_EQ(resolve_resource_dir(std::nullopt), executable->parent_path() / "resources");
}

}  // namespace
}  // namespace parvane::server
