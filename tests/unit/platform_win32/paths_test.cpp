/*
 * Checks path conversion and the well-known locations on Windows. The data folders are opposites:
 * the local one follows its environment variable, the roaming one comes from the system and
 * ignores it.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/os.hpp"
#include "support/scoped_env.hpp"

namespace parvane::os {
namespace {

using testing::ScopedEnv;

TEST(PathToText, TurnsLoneSurrogatesIntoReplacementCharacters) {
  // This direction loses information: the surrogate becomes U+FFFD, so the text no longer names
  // the original path.
  EXPECT_EQ(path_to_text(fs::path(std::wstring(L"C:\\a\xD800z"))), "C:\\a\xEF\xBF\xBDz");
  EXPECT_EQ(path_to_text(fs::path(std::wstring(L"\\\\?\\C:\\x\xDC00"))),
            "\\\\?\\C:\\x\xEF\xBF\xBD");
  EXPECT_EQ(path_from_text("C:\\caf\xC3\xA9").native(), L"C:\\caf\u00E9");
}

TEST(ExecutablePath, IsTheFullPathOfTheRunningProgram) {
  Result<fs::path> path = executable_path();
  ASSERT_TRUE(path.ok());
  EXPECT_TRUE(path->is_absolute());
  EXPECT_EQ(path->filename(), fs::path(L"unit_platform_win32.exe"));
  EXPECT_TRUE(path_exists(*path));
}

TEST(LocalDataDir, IsLocalAppDataAsTheEnvironmentGivesIt) {
  ScopedEnv env;
  env.set("LOCALAPPDATA", "D:\\Profiles\\caf\xC3\xA9\\Local");
  EXPECT_EQ(local_data_dir(), fs::path(L"D:\\Profiles\\caf\u00E9\\Local"));
  env.unset("LOCALAPPDATA");
  EXPECT_EQ(local_data_dir(), std::nullopt);
  ::SetEnvironmentVariableW(L"LOCALAPPDATA", L"D:\\\xDC00");
  // The value was set through the wide API to hold a lone surrogate; it must count as no folder at
  // all, not as a repaired path.
  EXPECT_EQ(local_data_dir(), std::nullopt);
}

TEST(RoamingDataDir, IsTheKnownFolderAndNotTheEnvironment) {
  // The folder is asked for before APPDATA is changed, so the comparison at the end shows that the
  // change had no effect.
  std::optional<fs::path> roaming = roaming_data_dir();
  ASSERT_TRUE(roaming.has_value());
  EXPECT_TRUE(roaming->is_absolute());
  EXPECT_TRUE(path_exists(*roaming));
  EXPECT_EQ(roaming->filename(), fs::path(L"Roaming"));
  ScopedEnv env;
  env.set("APPDATA", "D:\\elsewhere");
  EXPECT_EQ(roaming_data_dir(), roaming);
}

}  // namespace
}  // namespace parvane::os
