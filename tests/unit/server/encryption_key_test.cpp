/*
 * Pins down how the encryption key is created, read back and protected in the data folder. A
 * missing or blank key file leads to a fresh key being stored; a file with other content is either
 * returned trimmed or refused with an error, and stays as it was. The tests set up the key path
 * first, call load_or_create_encryption_key, then compare the result with what is on disk.
 * Permission failures are provoked inside run_unprivileged, whose callback reports a number that
 * the test checks afterwards. Error messages are compared word for word.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <regex>
#include <thread>
#include <vector>

#include "server/load_or_create_encryption_key.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace parvane::server {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;
namespace fs = std::filesystem;

// The pattern is the Base64 form of 32 bytes: 256 bits need 43 characters of 6 bits (258 bits, the
// last two being padding) and one "=" to reach a multiple of four, 44 characters in total.
bool is_generated_key(const std::string& key) {
  return std::regex_match(key, std::regex("[A-Za-z0-9+/]{43}="));
}

// The word struct is required in the return type because a function named stat hides the type of
// that name. If the call fails, the test is marked as failed and the zeroed structure is returned.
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
  // The mask drops the file type but keeps the set-user-ID, set-group-ID and sticky bits, so those
  // must be clear as well as the group and other permissions.
  EXPECT_EQ(stat_of(data / kEncryptionKeyFileName).st_mode & 07777, 0600u);
  // Only the key file itself remains: no temporary file is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1);

  // The second call must return the stored key, not generate another one.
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
  // An unchanged inode shows that the file was not swapped for a new one by a rename, and the
  // unchanged modification time that it was not rewritten in place with the same content.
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
  // The content is white space only, including an ideographic space, so trimming leaves an empty
  // key and the file counts as holding none.
  write_text(key_file, " \n\t\xE3\x80\x80\r\n");

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_TRUE(key);
  EXPECT_TRUE(is_generated_key(key.value())) << key.value();
  EXPECT_EQ(read_text(key_file), key.value());
}

// A key that cannot be stored would be lost at the next start, with everything encrypted with it.
TEST(EncryptionKey, FailsNamingTheFileWhenANewKeyCannotBeStored) {
  TempDir root;
  fs::permissions(root.path(), fs::perms::all);
  const fs::path blank = root / "blank";
  // Both ways to need a new key are covered: one folder holds an empty key file, the other has
  // none. The empty file must be written before the loop below takes write permission away from
  // its folder.
  write_text(blank / kEncryptionKeyFileName, "");
  const fs::path missing = root / "missing";
  fs::create_directories(missing);
  for (const fs::path& data : {blank, missing}) {
    fs::permissions(data, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                              fs::perms::others_exec);
  }

  const std::string blank_text = (blank / kEncryptionKeyFileName).native();
  const std::string missing_text = (missing / kEncryptionKeyFileName).native();
  const int outcome = testing::run_unprivileged([&] {
    const Result<std::string> first = load_or_create_encryption_key(blank);
    const Result<std::string> second = load_or_create_encryption_key(missing);
    // Each return value names the check that failed: 1 for an unexpected success, 2 for the
    // message about the blank file, 3 for the message about the missing one.
    if (first || second) {
      return 1;
    }
    const std::string reason = ": Permission denied (os error 13)";
    if (first.error().message() != "Cannot store the encryption key file " + blank_text + reason) {
      return 2;
    }
    if (second.error().message() !=
        "Cannot store the encryption key file " + missing_text + reason) {
      return 3;
    }
    return 0;
  });

  EXPECT_EQ(outcome, 0);
  EXPECT_EQ(read_text(blank / kEncryptionKeyFileName), "");
  EXPECT_FALSE(fs::exists(missing / kEncryptionKeyFileName));
  // The failed attempt must not leave a temporary file behind either.
  EXPECT_EQ(std::distance(fs::directory_iterator(missing), fs::directory_iterator()), 0);
}

// Starts that race on a fresh data folder all end up with the one key that is on disk.
TEST(EncryptionKey, RacingFirstStartsAgreeOnTheStoredKey) {
  // The race exists only while no key is stored, so each round starts with a new folder. Repeating
  // it gives the threads more chances to interleave differently.
  for (int round = 0; round < 20; ++round) {
    TempDir data;
    constexpr int kStarts = 4;
    // The placeholder error makes a slot that was never filled fail the assertion below. Each
    // thread writes only its own slot, so the vector needs no lock; the index is captured by value
    // because the loop goes on changing it.
    std::vector<Result<std::string>> keys(kStarts, Error("not run"));
    std::vector<std::thread> starts;
    for (int start = 0; start < kStarts; ++start) {
      starts.emplace_back([&, start] { keys[start] = load_or_create_encryption_key(data.path()); });
    }
    for (std::thread& start : starts) {
      start.join();
    }
    const std::string stored = read_text(data / kEncryptionKeyFileName);
    ASSERT_TRUE(is_generated_key(stored)) << stored;
    for (const Result<std::string>& key : keys) {
      ASSERT_TRUE(key) << key.error().full_text();
      EXPECT_EQ(key.value(), stored) << "round " << round;
    }
    // Starts that lost the race must have cleaned up after themselves: one entry, the key file, is
    // left.
    EXPECT_EQ(std::distance(fs::directory_iterator(data.path()), fs::directory_iterator()), 1);
  }
}

// A key file that is there but cannot be read must survive: replacing it would lose the key to
// everything the application encrypted with it.
TEST(EncryptionKey, RefusesAKeyFileItCannotReadAndLeavesItAlone) {
  TempDir root;
  fs::permissions(root.path(), fs::perms::all);
  const fs::path key_file = root / kEncryptionKeyFileName;
  write_text(key_file, "stored-secret");
  // The folder stays writable for everyone, so the system would allow the file to be replaced. Its
  // survival therefore depends on load_or_create_encryption_key and not on the permissions.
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
  // The bytes FF and FE never occur in valid UTF-8.
  const std::string content = "stored\xFF\xFEsecret";
  write_text(key_file, content);

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_FALSE(key);
  EXPECT_EQ(key.error().message(),
            "The encryption key file " + key_file.native() + " is not valid UTF-8 text");
  // The error must not repeat what the file holds, since that may be key material.
  EXPECT_EQ(key.error().full_text().find("secret"), std::string::npos);
  EXPECT_EQ(read_text(key_file), content);
}

// What is at the key path decides nothing but the error: it is never read whole, waited on or
// replaced.
struct UnreadableKeyCase {
  std::string name;
  std::function<void(const fs::path&)> make;
  // A reason that begins with a space completes the sentence "The encryption key file <path>";
  // another one follows "Cannot read the encryption key file <path>: ".
  std::string reason;

  // GoogleTest calls this to show the parameter; without it the object would be printed as raw
  // bytes.
  friend void PrintTo(const UnreadableKeyCase& c, std::ostream* out) { *out << c.name; }
};

class UnreadableKeyFile : public ::testing::TestWithParam<UnreadableKeyCase> {};

TEST_P(UnreadableKeyFile, FailsNamingTheFileAndLeavesItAlone) {
  TempDir data;
  const fs::path key_file = data / kEncryptionKeyFileName;
  GetParam().make(key_file);
  // symlink_status looks at the link itself, so replacing the link by a regular file would show up
  // as a change of type.
  const auto type_before = fs::symlink_status(key_file).type();

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_FALSE(key);
  EXPECT_EQ(
      key.error().message(),
      GetParam().reason.starts_with(" ")
          ? "The encryption key file " + key_file.native() + GetParam().reason
          : "Cannot read the encryption key file " + key_file.native() + ": " + GetParam().reason);
  EXPECT_EQ(fs::symlink_status(key_file).type(), type_before);
}

// Reading /dev/zero would never reach an end, and opening a FIFO for reading normally blocks until
// a writer appears, so a missing type check would hang these cases. 65537 is one byte over the
// limit. The NUL strings are built with an explicit length because a plain literal would stop at
// the first NUL. The case names become part of the test names, where GoogleTest accepts no spaces.
INSTANTIATE_TEST_SUITE_P(
    Kinds, UnreadableKeyFile,
    ::testing::Values(
        UnreadableKeyCase{"Folder", [](const fs::path& p) { write_text(p / "inside", "kept"); },
                          "not a regular file"},
        UnreadableKeyCase{"LinkToAnEndlessDevice",
                          [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
                          "not a regular file"},
        UnreadableKeyCase{"Fifo", [](const fs::path& p) { ::mkfifo(p.c_str(), 0600); },
                          "not a regular file"},
        UnreadableKeyCase{"OneMegabyteFile",
                          [](const fs::path& p) { write_text(p, std::string(1 << 20, 'k')); },
                          "larger than 65536 bytes"},
        UnreadableKeyCase{"JustOverTheLimit",
                          [](const fs::path& p) { write_text(p, std::string(65537, 'k')); },
                          "larger than 65536 bytes"},
        UnreadableKeyCase{"Nul", [](const fs::path& p) { write_text(p, std::string(1, '\0')); },
                          " contains a NUL character"},
        UnreadableKeyCase{"NulInsideAKey",
                          [](const fs::path& p) { write_text(p, std::string("abc\0def", 7)); },
                          " contains a NUL character"}),
    [](const auto& info) { return info.param.name; });

// The limit is inclusive: kMaxKeyFileBytes bytes are still accepted. Links are judged by their
// target, so this one is followed while the link to a device above is refused.
TEST(EncryptionKey, AcceptsAKeyFileOfExactlyTheLimitAndALinkToARegularFile) {
  TempDir data;
  const std::string long_key(kMaxKeyFileBytes, 'k');
  write_text(data / "elsewhere", long_key);
  fs::create_symlink(data / "elsewhere", data / kEncryptionKeyFileName);

  const Result<std::string> key = load_or_create_encryption_key(data.path());

  ASSERT_TRUE(key) << key.error().full_text();
  EXPECT_EQ(key.value(), long_key);
}

}  // namespace
}  // namespace parvane::server
