// The user's data stays the user's on a system whose home folders others may enter: what the
// shell, its web view and its server create is readable by the user alone, and what the user
// made already keeps the modes it has.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "installed_shell.hpp"
#include "support/unprivileged.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

mode_t mode_of(const fs::path& path) {
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

// True when another user ("nobody") can open `path`, a file or a folder, for reading.
bool readable_by_another_user(const fs::path& path) {
  return run_unprivileged([&] {
           const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
           return fd >= 0 ? 0 : 1;
         }) == 0;
}

class PrivateData : public InstalledShellTest {
 protected:
  PrivateData() : saved_umask_(::umask(022)) {
    install_node();
    install_web_app();
    // A home folder, and the usual folders in it, that everyone may enter and read.
    for (const fs::path& open : {home(), home() / "data", home() / "state"}) {
      fs::create_directories(open);
    }
    for (fs::path open = home(); open != root_.path().parent_path(); open = open.parent_path()) {
      fs::permissions(open, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                fs::perms::others_read | fs::perms::others_exec);
    }
  }
  ~PrivateData() override { ::umask(saved_umask_); }

  // Runs the shell until its page is shown, then closes it; the database file's path.
  fs::path run_until_the_page_is_shown() {
    auto shell = start({.extra_env = {{"WEBAPP_CREATE_DB", "1"}}});
    EXPECT_TRUE(wait_for_report("page", 60s)) << log() << shell_output();
    const std::optional<Json> listening = wait_for_report("listening", 0ms);
    close(*shell);
    return listening ? fs::path(listening->at("env").at("PARVANE_DB_PATH").get<std::string>())
                     : fs::path();
  }

 private:
  mode_t saved_umask_;
};

TEST_F(PrivateData, WhatTheShellAndItsServerCreateIsTheUsersAlone) {
  const fs::path database = run_until_the_page_is_shown();
  ASSERT_FALSE(database.empty());

  const struct {
    fs::path path;
    mode_t mode;
  } created[] = {
      {data_dir(), 0700},
      {log_path().parent_path(), 0700},
      {log_path(), 0600},
      {data_dir() / "next-server.log", 0600},
      {data_dir() / "app-encryption.key", 0600},
      {data_dir() / "webview", 0700},
      {data_dir() / "webview" / "data", 0700},
      {data_dir() / "webview" / "cache", 0700},
      {database, 0600},
  };
  const bool other_users_exist = ::geteuid() == 0;
  for (const auto& [path, mode] : created) {
    EXPECT_EQ(mode_of(path), mode) << path;
    if (other_users_exist) {
      EXPECT_FALSE(readable_by_another_user(path)) << path;
    }
  }
  // The folders that were there keep what they had: the check above is about our own modes.
  EXPECT_EQ(mode_of(home() / "data"), 0755u);
  if (other_users_exist) {
    EXPECT_TRUE(readable_by_another_user(home() / "data"));
  }
}

TEST_F(PrivateData, FoldersAndFilesThatExistKeepTheirModes) {
  fs::create_directories(data_dir());
  fs::create_directories(log_path().parent_path());
  write_text(data_dir() / "next-server.log", "an earlier start\n");
  write_text(log_path(), "mode=production\n");
  const auto open_folder = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                           fs::perms::others_read | fs::perms::others_exec;
  fs::permissions(data_dir(), open_folder);
  fs::permissions(log_path().parent_path(), open_folder);

  run_until_the_page_is_shown();

  EXPECT_EQ(mode_of(data_dir()), 0755u);
  EXPECT_EQ(mode_of(log_path().parent_path()), 0755u);
  EXPECT_EQ(mode_of(data_dir() / "next-server.log"), 0644u);
  EXPECT_EQ(mode_of(log_path()), 0644u);
  EXPECT_THAT(read_text(data_dir() / "next-server.log"),
              ::testing::StartsWith("an earlier start\n"));
  // The key is a secret whatever folder it is in.
  EXPECT_EQ(mode_of(data_dir() / "app-encryption.key"), 0600u);
}

}  // namespace
}  // namespace parvane::testing
