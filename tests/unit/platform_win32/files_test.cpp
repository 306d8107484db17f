#include <gtest/gtest.h>
#include <windows.h>

#include "platform/os.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(OpenAppendShared, LetsOthersReadWriteRenameAndDeleteWhileOpen) {
  TempDir dir;
  const fs::path log = dir / "next-server.log";
  Result<File> file = open_append_shared(log);
  ASSERT_TRUE(file.ok());
  ASSERT_TRUE(file->write_all("one\n").ok());

  HANDLE other = ::CreateFileW(log.c_str(), GENERIC_READ | GENERIC_WRITE,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                               OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE) << ::GetLastError();
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(other, "XY", 2, &written, nullptr));  // at offset 0, over "on"
  ::CloseHandle(other);

  const fs::path renamed = dir / "renamed.log";
  ASSERT_TRUE(::MoveFileExW(log.c_str(), renamed.c_str(), 0)) << ::GetLastError();
  // Appending still lands at the end, now of the renamed file.
  ASSERT_TRUE(file->write_all("two\n").ok());
  EXPECT_EQ(read_text(renamed), "XYe\ntwo\n");
  EXPECT_TRUE(::DeleteFileW(renamed.c_str())) << ::GetLastError();
}

// An open handle on the target makes the rename fail, as it does for any open file on Windows;
// the old content stays whole.
TEST(ReplaceFileAtomically, FailsWithoutTouchingAFileThatIsOpen) {
  TempDir dir;
  const fs::path key = dir / "app-encryption.key";
  write_text(key, "kept");
  HANDLE reader = ::CreateFileW(key.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  const Result<void> replaced = replace_file_atomically(key, "new", false);
  ::CloseHandle(reader);
  ASSERT_FALSE(replaced.ok());
  EXPECT_NE(replaced.error().message().find("(os error "), std::string::npos);
  EXPECT_EQ(read_text(key), "kept");
  // The temporary file is gone again.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace parvane::os
