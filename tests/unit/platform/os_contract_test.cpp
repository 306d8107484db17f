// What the shell relies on from processes, locks, local sockets and files, written once and run
// against both halves of the operating-system layer: here on Linux, and in unit_platform_win32
// under Wine. Each half keeps its own tests for what only it has (signals, reaping and process
// groups there; jobs, command lines and ShellExecute on Windows). Only os.hpp is used to look at
// a child, so the same lines hold on both.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using namespace std::chrono_literals;
using testing::read_text;
using testing::TempDir;

// A child that runs until it is ended (`wait`), or one that ends at once with 0.
SpawnOptions child(const TempDir& dir, bool wait) {
#ifdef _WIN32
  std::vector<std::string> arguments = {path_to_text(dir / "report")};
  if (wait) {
    arguments.emplace_back("--wait");
  }
  return {.program = executable_path().value().parent_path() / L"win32_test_child.exe",
          .arguments = std::move(arguments),
          .environment = current_environment()};
#else
  (void)dir;
  return {.program = "/bin/sh",
          .arguments = {"-c", wait ? "exec sleep 60" : "exit 0"},
          .environment = current_environment()};
#endif
}

Process start(const SpawnOptions& options) {
  Result<Process> started = spawn_detached(options);
  EXPECT_TRUE(started) << started.error().full_text();
  return std::move(started.value());
}

TEST(ProcessContract, AnEmptyOrMovedFromValueStopsNothing) {
  TempDir dir;
  Process started = start(child(dir, /*wait=*/true));
  Process moved_to = std::move(started);
  Result<ProcessExitWatch> watch = moved_to.exit_watch();
  ASSERT_TRUE(watch) << watch.error().full_text();

  EXPECT_FALSE(Process().is_valid());
  EXPECT_FALSE(started.is_valid());  // NOLINT(bugprone-use-after-move): the point of the test
  // On Windows, terminating an empty handle would end this test program itself.
  EXPECT_TRUE(Process().terminate());
  EXPECT_TRUE(started.terminate());  // NOLINT(bugprone-use-after-move)
  EXPECT_EQ(watch->wait(0ms), std::nullopt) << "the child was stopped through an empty value";

  EXPECT_TRUE(moved_to.terminate());
  EXPECT_NE(watch->wait(30s), std::nullopt);
}

TEST(ProcessContract, StoppingAChildThatHasEndedIsNoFailure) {
  TempDir dir;
  Process quick = start(child(dir, /*wait=*/false));
  Result<ProcessExitWatch> watch = quick.exit_watch();
  ASSERT_TRUE(watch) << watch.error().full_text();
  EXPECT_EQ(watch->wait(30s), "exit code 0");
  const Result<void> terminated = quick.terminate();
  EXPECT_TRUE(terminated) << terminated.error().full_text();
}

TEST(ProcessContract, TheExitWatchSaysNothingWhileTheChildRuns) {
  TempDir dir;
  Process running = start(child(dir, /*wait=*/true));
  Result<ProcessExitWatch> watch = running.exit_watch();
  ASSERT_TRUE(watch) << watch.error().full_text();
  EXPECT_EQ(watch->wait(0ms), std::nullopt);
  EXPECT_EQ(watch->wait(100ms), std::nullopt);
  ASSERT_TRUE(running.terminate());
  EXPECT_NE(watch->wait(-1ms), std::nullopt);
}

TEST(ProcessContract, AProgramThatIsNotThereIsReportedWithTheSystemsCode) {
  TempDir dir;
  Result<Process> missing =
      spawn_detached({.program = dir / "missing", .environment = current_environment()});
  ASSERT_FALSE(missing);
  EXPECT_TRUE(missing.error().message().ends_with("(os error 2)")) << missing.error().message();
}

TEST(FileLockContract, OneHolderAtATime) {
  TempDir dir;
  const fs::path path = dir / "instance.lock";
  {
    Result<std::optional<FileLock>> first = try_lock_file(path);
    ASSERT_TRUE(first && first.value());
    Result<std::optional<FileLock>> second = try_lock_file(path);
    ASSERT_TRUE(second) << second.error().full_text();
    EXPECT_FALSE(second.value()) << "a second holder got the lock";
  }
  Result<std::optional<FileLock>> after_release = try_lock_file(path);
  ASSERT_TRUE(after_release);
  EXPECT_TRUE(after_release.value());
}

TEST(LocalSocketContract, DeliversEachLineAndStopsCleanly) {
  TempDir dir;
  const fs::path path = dir / "instance.sock";
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> lines;
  {
    Result<LocalListener> listener = listen_local(path, [&](std::string line) {
      const std::lock_guard lock(mutex);
      lines.push_back(std::move(line));
      arrived.notify_all();
    });
    ASSERT_TRUE(listener) << listener.error().full_text();
    ASSERT_TRUE(send_local(path, "show"));
    ASSERT_TRUE(send_local(path, "show again"));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, 30s, [&] { return lines.size() == 2; }));
  }
  EXPECT_EQ(lines, (std::vector<std::string>{"show", "show again"}));
  EXPECT_FALSE(send_local(path, "show")) << "a listener that is gone still took a line";
  EXPECT_FALSE(send_local(dir / "nobody.sock", "show"));
}

TEST(FilesContract, CreatingAtomicallyMakesAMissingFileButNeverReplacesOne) {
  TempDir dir;
  const fs::path key = dir / "app-encryption.key";
  Result<bool> created = create_file_atomically(key, "first", true);
  ASSERT_TRUE(created) << created.error().full_text();
  EXPECT_TRUE(created.value());
  Result<bool> second = create_file_atomically(key, "second", true);
  ASSERT_TRUE(second) << second.error().full_text();
  EXPECT_FALSE(second.value());
  EXPECT_EQ(read_text(key), "first");
  // Neither attempt leaves its temporary file behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

}  // namespace
}  // namespace parvane::os
