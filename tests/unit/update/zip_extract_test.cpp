#include "update/zip_extract.hpp"

#include <gtest/gtest.h>

#include "support/temp_dir.hpp"
#include "support/zip_archive.hpp"

namespace parvane::update {
namespace {

using testing::ZipEntry;
namespace fs = std::filesystem;

TEST(ExtractZip, WritesFilesAndFoldersBelowTheFolder) {
  testing::TempDir dir;
  const std::string archive = testing::make_zip({
      {.name = "setup.exe", .content = "MZ one"},
      {.kind = ZipEntry::Kind::folder, .name = "docs/"},
      {.name = "docs/read me.txt", .content = "hello"},
      {.name = "./nested//deep/file.bin", .content = std::string("\0\1", 2)},
  });
  ASSERT_TRUE(extract_zip(archive, dir.path()).ok());
  EXPECT_EQ(testing::read_text(dir / "setup.exe"), "MZ one");
  EXPECT_EQ(testing::read_text(dir / "docs" / "read me.txt"), "hello");
  EXPECT_EQ(testing::read_text(dir / "nested" / "deep" / "file.bin"), std::string("\0\1", 2));
}

TEST(ExtractZip, RefusesEntriesThatWouldLeaveTheFolderAndWritesNothing) {
  const std::vector<ZipEntry> escapes[] = {
      {{.name = "../evil.exe", .content = "MZ"}},
      {{.name = "a/../../evil.exe", .content = "MZ"}},
      {{.name = "a\\..\\..\\evil.exe", .content = "MZ"}},
      {{.name = "/tmp/evil.exe", .content = "MZ"}},
      {{.name = "\\evil.exe", .content = "MZ"}},
      {{.name = "C:/evil.exe", .content = "MZ"}},
      {{.name = "setup.exe:stream", .content = "MZ"}},
      {{.kind = ZipEntry::Kind::symbolic_link, .name = "out", .content = "/tmp"},
       {.name = "out/evil.exe", .content = "MZ"}},
      // A harmless first entry must not be written when a later one is refused.
      {{.name = "setup.exe", .content = "MZ"}, {.name = "../evil.exe", .content = "MZ"}},
  };
  for (const std::vector<ZipEntry>& entries : escapes) {
    testing::TempDir dir;
    const fs::path folder = dir / "update";
    fs::create_directory(folder);
    const Result<void> extracted = extract_zip(testing::make_zip(entries), folder);
    ASSERT_FALSE(extracted.ok()) << entries.back().name;
    EXPECT_NE(extracted.error().message().find("archive entry `"), std::string::npos)
        << extracted.error().message();
    EXPECT_TRUE(fs::is_empty(folder)) << entries.back().name;
    EXPECT_FALSE(fs::exists(dir / "evil.exe")) << entries.back().name;
  }
}

TEST(ExtractZip, ADamagedArchiveGivesTheReadersMessage) {
  testing::TempDir dir;
  std::string archive = testing::make_zip({{.name = "setup.exe", .content = "MZ"}});
  archive.resize(archive.size() / 2);
  const Result<void> extracted = extract_zip(archive, dir.path());
  ASSERT_FALSE(extracted.ok());
  EXPECT_FALSE(extracted.error().message().empty());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace parvane::update
