/*
 * Unpacks archives built in memory into temporary folders and checks both the files written and
 * what is left after a refusal. Extraction is all or nothing: whether the fault is an entry's
 * name, its declared size or checksum, the file system or the archive itself, the target folder
 * must end up empty. Most refusals name the entry at fault, and the tests compare that text.
 * Hostile sizes are also held to a memory bound.
 */
#include "update/zip_extract.hpp"

#include <gtest/gtest.h>

#include "support/peak_memory.hpp"
#include "support/temp_dir.hpp"
#include "support/zip_archive.hpp"

namespace parvane::update {
namespace {

using testing::ZipEntry;
namespace fs = std::filesystem;

TEST(ExtractZip, WritesFilesAndFoldersBelowTheFolder) {
  testing::TempDir dir;
  // The last name has a leading dot and a doubled slash, which must collapse to
  // nested/deep/file.bin, and no entry announces those folders, so they are made on demand. Its
  // content is given with a length because it starts with a zero byte.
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
  // Backslashes count as separators and a colon is refused on every platform, since both have a
  // meaning in Windows paths. The link case matters because its second name looks harmless: it
  // would leave the folder only by following the link written before it.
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
    // The target sits one level below the temporary folder, so an entry such as ../evil.exe would
    // land in dir, where the test can look for it.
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

// Archives that lie about an entry, as a zip bomb does: each is refused naming the entry, with
// nothing left behind and memory that stays flat whatever the entry claims or holds.
TEST(ExtractZip, RefusesEntriesWhoseOutputDoesNotMatchWhatTheyDeclare) {
  // Builds a well-formed archive and then overwrites what it declares about its entries. The same
  // false values go to each entry, and fields not given in declared are for the helper to treat as
  // unset.
  const auto lying = [](std::vector<ZipEntry> entries, const testing::DeclaredEntry& declared) {
    std::string archive = testing::make_zip(entries);
    for (const ZipEntry& entry : entries) {
      testing::rewrite_declared(archive, entry.name, declared);
    }
    return archive;
  };
  // This is 4294967280, 16 bytes short of 4 GiB, so a single entry declaring it stays within the
  // extraction limit and must be caught by its real length instead.
  constexpr std::uint32_t kAlmost4GiB = 0xFFFFFFF0u;
  // In the last case each entry declares 2147483656 bytes. One fits, but two make 4294967312,
  // which is 16 bytes over the limit, so the refusal names the second entry.
  const struct {
    const char* what;
    std::string archive;
    std::string refusal;
  } cases[] = {
      {"declares 1000 bytes, inflates to 1 GiB",
       lying({{.name = "setup.exe", .zeros = std::uint64_t{1} << 30}}, {.size = 1000}),
       "archive entry `setup.exe` holds more than the 1000 bytes it declares"},
      {"declares almost 4 GiB, holds 10 MiB",
       lying({{.name = "setup.exe", .zeros = 10 << 20}}, {.size = kAlmost4GiB}),
       "archive entry `setup.exe` holds 10485760 bytes, not the 4294967280 it declares"},
      {"its CRC does not match",
       lying({{.name = "setup.exe", .content = "MZ an installer"}}, {.crc = 0x12345678}),
       "archive entry `setup.exe` does not match its CRC"},
      {"together past the extraction limit",
       lying({{.name = "a.bin", .content = "a"}, {.name = "setup.exe", .content = "MZ"}},
             {.size = kAlmost4GiB / 2 + 16}),
       "archive entry `setup.exe` would unpack the archive past the limit of 4 GiB"},
  };
  for (const auto& c : cases) {
    testing::TempDir dir;
    const fs::path folder = dir / "update";
    fs::create_directory(folder);
    // Measuring starts after the archives have been built, just before extraction, so that the
    // growth seen belongs to the extraction.
    const testing::PeakMemoryGrowth growth;
    const Result<void> extracted = extract_zip(c.archive, folder);
    ASSERT_FALSE(extracted.ok()) << c.what;
    EXPECT_EQ(extracted.error().message(), c.refusal) << c.what;
    EXPECT_TRUE(fs::is_empty(folder)) << c.what;
    if (testing::kPeakMemoryIsTelling) {
      // The bound of 64 MiB is far below the 1 GiB that the first case inflates to, so holding a
      // whole entry in memory would break it.
      EXPECT_LT(growth.bytes(), std::uint64_t{64} << 20) << c.what;
    }
  }
}

TEST(ExtractZip, AFolderTheSystemCannotMakeIsRefusedByItsEntryName) {
  testing::TempDir dir;
  // 2,100 nested folders: far past what a path may hold.
  std::string deep;
  // Each level adds two characters, which makes 4,200 before the file name, more than the 4,096
  // bytes Linux allows for a path.
  for (int level = 0; level < 2'100; ++level) {
    deep += "d/";
  }
  const std::string name = deep + "setup.exe";
  // The first entry can be written without trouble, so the empty folder at the end shows that
  // files already written and folders already made are removed when a later entry fails.
  const Result<void> extracted = extract_zip(
      testing::make_zip({{.name = "first.txt", .content = "x"}, {.name = name, .content = "MZ"}}),
      dir.path());
  ASSERT_FALSE(extracted.ok());
  // The text after the colon is the system's own reason and differs between platforms, so only the
  // part before it is compared.
  EXPECT_TRUE(
      extracted.error().message().starts_with("archive entry `" + name + "` cannot be written: "))
      << extracted.error().message().substr(0, 200);
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

TEST(ExtractZip, ADamagedArchiveGivesTheReadersMessage) {
  testing::TempDir dir;
  std::string archive = testing::make_zip({{.name = "setup.exe", .content = "MZ"}});
  // A zip archive keeps its directory of entries at the end, so cutting off the second half
  // removes what a reader needs to find them.
  archive.resize(archive.size() / 2);
  const Result<void> extracted = extract_zip(archive, dir.path());
  ASSERT_FALSE(extracted.ok());
  EXPECT_FALSE(extracted.error().message().empty());
  EXPECT_TRUE(fs::is_empty(dir.path()));
}

}  // namespace
}  // namespace parvane::update
