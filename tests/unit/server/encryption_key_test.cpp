#include <gtest/gtest.h>
#include <sys/stat.h>

#include <regex>

#include "server/load_or_create_encryption_key.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace parvane::server {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

bool is_generated_key(const std::string& key) {
  return std::regex_match(key, std::regex("[A-Za-z0-9+/]{43}="));
}

struct stat stat_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info;
}

TEST(EncryptionKey, FirstStartStoresAFreshKeyReadableByTheOwnerOnly) {
  TempDir data;
  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_TRUE(key) << key.error().full_text();
  EXPECT_TRUE(is_generated_key(key.value())) << key.value();
  EXPECT_EQ(read_text(data / kEncryptionKeyFileName), key.value());
  EXPECT_EQ(stat_of(data / kEncryptionKeyFileName).st_mode & 07777, 0600u);
  // Only the key file itself remains: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1);

  const Result<std::string> again = load_or_create_encryption_key(data.path());
  ASSERT_TRUE(again);
  EXPECT_EQ(again.value(), key.value());
}

struct StoredKeyCase {
  std::string content;
  std::string key;
};

class StoredKey : public ::testing::TestWithParam<StoredKeyCase> {};

TEST_P(StoredKey, IsReadBackWithoutSurroundingWhiteSpaceAndLeftUntouched) {
  TempDir data;
  const fs::path key_file = data / kEncryptionKeyFileName;
  write_text(key_file, GetParam().content);
  const struct stat before = stat_of(key_file);

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_TRUE(key) << key.error().full_text();
  EXPECT_EQ(key.value(), GetParam().key);
  EXPECT_EQ(read_text(key_file), GetParam().content);
  const struct stat after = stat_of(key_file);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
}

INSTANTIATE_TEST_SUITE_P(
    Contents, StoredKey,
    ::testing::Values(
        StoredKeyCase{"q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA=\n",
                      "q83vEjRWeJCrze8SNFZ4kKvN7xI0VniQq83vEjRWeJA="},
        StoredKeyCase{"  q83vEjRWeJA=  ", "q83vEjRWeJA="}, StoredKeyCase{"\r\n\tkey\r\n", "key"},
        // Unicode white space counts too: no-break space, ideographic space, line separator.
        StoredKeyCase{"\xC2\xA0\xE3\x80\x80secret\xE2\x80\xA8", "secret"},
        // A key is whatever the file holds; neither its alphabet nor its length is checked.
        StoredKeyCase{"hello", "hello"}, StoredKeyCase{"two words", "two words"}));

TEST(EncryptionKey, ReplacesABlankKeyFile) {
  TempDir data;
  const fs::path key_file = data / kEncryptionKeyFileName;
  write_text(key_file, " \n\t\xE3\x80\x80\r\n");

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_TRUE(key);
  EXPECT_TRUE(is_generated_key(key.value())) << key.value();
  EXPECT_EQ(read_text(key_file), key.value());
}

TEST(EncryptionKey, GivesADifferentKeyEachTimeWhenABlankFileCannotBeWritten) {
  TempDir root;
  fs::permissions(root.path(), fs::perms::all);
  const fs::path data = root / "read-only";
  write_text(data / kEncryptionKeyFileName, "");
  fs::permissions(data / kEncryptionKeyFileName,
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                            fs::perms::group_exec | fs::perms::others_read |
                            fs::perms::others_exec);

  const int outcome = testing::run_unprivileged([&] {
    const Result<std::string> first = load_or_create_encryption_key(data);
    const Result<std::string> second = load_or_create_encryption_key(data);
    if (!first || !second) {
      return 1;
    }
    if (!is_generated_key(first.value()) || !is_generated_key(second.value())) {
      return 2;
    }
    return first.value() != second.value() ? 0 : 3;
  });

  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(read_text(data / kEncryptionKeyFileName), "");
  EXPECT_EQ(std::distance(fs::directory_iterator(data), fs::directory_iterator()), 1);
}

// A key file that is there but cannot be read must survive: replacing it would lose the key to
// everything the application encrypted with it.
TEST(EncryptionKey, RefusesAKeyFileItCannotReadAndLeavesItAlone) {
  TempDir root;
  fs::permissions(root.path(), fs::perms::all);
  const fs::path key_file = root / kEncryptionKeyFileName;
  write_text(key_file, "stored-secret");
  fs::permissions(key_file, fs::perms::none);
  const std::string key_file_text = key_file.native();

  const int outcome = testing::run_unprivileged([&] {
    const Result<std::string> key = load_or_create_encryption_key(root.path());
    if (key) {
      return 1;
    }
    const std::string message = key.error().message();
    if (message != "Cannot read the encryption key file " + key_file_text +
                       ": Permission denied (os error 13)") {
      return 2;
    }
    return 0;
  });

  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(read_text(key_file), "stored-secret");
}

TEST(EncryptionKey, RefusesAKeyFileThatIsNotUtf8) {
  TempDir data;
  const fs::path key_file = data / kEncryptionKeyFileName;
  const std::string content = "stored\xFF\xFEsecret";
  write_text(key_file, content);

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message(),
            "The encryption key file " + key_file.native() + " is not valid UTF-8 text");
  EXPECT_EQ(key.error().full_text().find("secret"), std::string::npos);
  EXPECT_EQ(read_text(key_file), content);
}

TEST(EncryptionKey, RefusesAFolderInPlaceOfTheKeyFile) {
  TempDir data;
  const fs::path key_file = data / kEncryptionKeyFileName;
  write_text(key_file / "inside", "kept");

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message(), "Cannot read the encryption key file " + key_file.native() +
                                       ": Is a directory (os error 21)");
  EXPECT_TRUE(fs::is_directory(key_file));
  EXPECT_EQ(read_text(key_file / "inside"), "kept");
}

}  // namespace
}  // namespace parvane::server
