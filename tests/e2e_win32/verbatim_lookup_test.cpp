// The resource lookup on a real Windows file system with a resource folder in the extended-length
// form that the system may report for the executable's folder.

#include <gtest/gtest.h>

#include "platform/os.hpp"
#include "server/find_next_root.hpp"
#include "server/find_node_exe.hpp"
#include "server/path_forms.hpp"
#include "server/strip_verbatim_prefix.hpp"
#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

fs::path verbatim(const fs::path& plain) {
  return fs::path(L"\\\\?\\" + plain.native());
}

class VerbatimLookup : public ::testing::Test {
 protected:
  void SetUp() override {
    write_text(dir_ / "resources" / "next" / "server.js", "");
    write_text(dir_ / "resources" / "node.exe", "");
  }

  server::PathForms resource_dir() const {
    const fs::path raw = verbatim(dir_.path());
    return {raw, server::strip_verbatim_prefix(raw)};
  }

  TempDir dir_;
};

TEST_F(VerbatimLookup, StripsThePrefixDownToTheFolderItself) {
  EXPECT_EQ(resource_dir().normalised, dir_.path());
  EXPECT_TRUE(os::path_exists(resource_dir().raw / "resources" / "next" / "server.js"));
}

TEST_F(VerbatimLookup, TheFirstPassFindsThroughTheVerbatimFormAndKeepsItAsTheRawForm) {
  const std::optional<server::PathForms> next_root =
      server::find_in_two_passes(server::find_next_root, resource_dir());
  ASSERT_TRUE(next_root.has_value());
  EXPECT_EQ(next_root->raw, verbatim(dir_ / "resources" / "next"));
  EXPECT_EQ(next_root->normalised, dir_ / "resources" / "next");

  const std::optional<server::PathForms> node =
      server::find_in_two_passes(server::find_node_exe, resource_dir());
  ASSERT_TRUE(node.has_value());
  EXPECT_EQ(node->raw, verbatim(dir_ / "resources" / "node.exe"));
  EXPECT_EQ(node->normalised, dir_ / "resources" / "node.exe");
}

TEST_F(VerbatimLookup, TheSecondPassRunsOnThePlainFormWhenTheVerbatimOneFindsNothing) {
  // A verbatim path is taken literally: forward slashes name no folder in it, while the plain
  // form's parser accepts them. Only the second pass can succeed.
  const fs::path slashed = dir_.path().native() + L"/.";
  const server::PathForms forms{verbatim(slashed),
                                server::strip_verbatim_prefix(verbatim(slashed))};
  ASSERT_FALSE(server::find_next_root(forms.raw).has_value());

  const std::optional<server::PathForms> next_root =
      server::find_in_two_passes(server::find_next_root, forms);
  ASSERT_TRUE(next_root.has_value());
  EXPECT_EQ(next_root->raw, next_root->normalised);
  EXPECT_EQ(next_root->raw, fs::path(slashed) / "resources" / "next");
}

}  // namespace
}  // namespace parvane::testing
