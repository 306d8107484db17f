// Child processes with real programs: how they are stopped, watched and tied to the shell.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>

#include "platform/os.hpp"
#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using namespace std::chrono_literals;
using testing::process_alive;
using testing::read_text;
using testing::TempDir;
using testing::wait_until;

// Runs `script` through `/bin/sh -c` with this process's own environment and moves the Process out
// to the caller, so one line of shell can play a server that starts others, exits or sleeps.
Process start(const std::string& script, bool end_with_shell = false) {
  Result<Process> child = spawn_detached({.program = "/bin/sh",
                                          .arguments = {"-c", script},
                                          .environment = current_environment(),
                                          .end_with_shell = end_with_shell});
  EXPECT_TRUE(child) << child.error().full_text();
  return std::move(child.value());
}

// True when `pid` is no longer ours to collect: reaped, not a zombie left behind.
bool reaped(int pid) {
  siginfo_t info{};
  // WNOWAIT leaves a zombie in place, so asking does not change the answer, and WNOHANG keeps a
  // running child from blocking the call. Both a running child and a zombie make waitid succeed,
  // which gives false; only a failure with ECHILD means the child was collected.
  return ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 &&
         errno == ECHILD;
}

TEST(ProcessTerminate, EndsTheProcessAndWhatItStartedAndCollectsIt) {
  TempDir dir;
  const fs::path grandchild_pid = dir / "grandchild";
  // The shell puts `sleep` in the background, writes its pid from `$!` and then waits, so there is
  // a live child with a live grandchild below it.
  Process server = start("sleep 60 & echo $! > '" + grandchild_pid.native() + "'; wait");
  // The newline that `echo` writes last marks the pid as complete; without it std::stoi could meet
  // an empty or cut-off number.
  ASSERT_TRUE(wait_until([&] { return read_text(grandchild_pid).ends_with("\n"); }, 5s));
  const int grandchild = std::stoi(read_text(grandchild_pid));
  const int pid = server.id();
  ASSERT_TRUE(process_alive(grandchild));

  ASSERT_TRUE(server.terminate());

  // There is no polling here: terminate() must have collected the child itself by the time it
  // returns.
  EXPECT_TRUE(reaped(pid)) << "the stopped process was left a zombie";
  // The grandchild is not a child of this test, so waitid cannot tell about it and its end is
  // polled for instead.
  EXPECT_TRUE(wait_until([&] { return !process_alive(grandchild); }, 2s));
}

TEST(ProcessTerminate, StoppingAnEndedProcessCollectsIt) {
  Process quick = start("exit 0");
  Result<ProcessExitWatch> watch = quick.exit_watch();
  ASSERT_TRUE(watch);
  // Waiting through the watch does not collect the process, so terminate() below meets one that
  // has ended and is still a zombie.
  ASSERT_TRUE(watch->wait(5s));
  EXPECT_TRUE(quick.terminate());
  EXPECT_TRUE(reaped(quick.id()));
}

TEST(ProcessExitWatch, TellsHowTheProcessEndedWithoutCollectingIt) {
  Process exits = start("sleep 0.2; exit 3");
  Result<ProcessExitWatch> watch = exits.exit_watch();
  ASSERT_TRUE(watch);
  // The shell is still in its 0.2 s sleep, so a zero timeout looks once and finds no exit.
  EXPECT_EQ(watch->wait(0ms), std::nullopt);
  // A negative timeout has to block until the exit, since the process was still running a moment
  // ago.
  EXPECT_EQ(watch->wait(-1ms), "exit code 3");
  // Still the owner's to collect.
  EXPECT_FALSE(reaped(exits.id()));

  // `exec` turns the shell itself into `sleep`, so the signal hits the very process that is
  // watched and leaves no orphan behind.
  Process killed = start("exec sleep 60");
  Result<ProcessExitWatch> killed_watch = killed.exit_watch();
  ASSERT_TRUE(killed_watch);
  ::kill(killed.id(), SIGKILL);
  EXPECT_EQ(killed_watch->wait(5s), "signal 9");
}

// The shell's side is played by a forked test process that starts the child and is then killed.
int start_in_doomed_parent(bool end_with_shell) {
  // The pipe brings the child's pid back to the test, which cannot learn it otherwise because the
  // child belongs to the forked process.
  int pipe_fds[2];
  EXPECT_EQ(::pipe(pipe_fds), 0);
  const pid_t parent = ::fork();
  if (parent == 0) {
    Result<Process> child = spawn_detached({.program = "/bin/sleep",
                                            .arguments = {"60"},
                                            .environment = current_environment(),
                                            .end_with_shell = end_with_shell});
    // A failed start is sent as -1, so the reader still gets its four or so bytes and the caller's
    // check for a positive pid fails.
    const int pid = child ? child->id() : -1;
    (void)!::write(pipe_fds[1], &pid, sizeof pid);
    ::pause();
    ::_exit(0);
  }
  int pid = -1;
  // This read blocks until the pid has been written, so the forked parent is killed only after its
  // attempt to start the child is over.
  EXPECT_EQ(::read(pipe_fds[0], &pid, sizeof pid), static_cast<ssize_t>(sizeof pid));
  ::close(pipe_fds[0]);
  ::close(pipe_fds[1]);
  ::kill(parent, SIGKILL);
  ::waitpid(parent, nullptr, 0);
  return pid;
}

TEST(SpawnDetached, AChildThatEndsWithTheShellDiesEvenWhenTheShellIsKilled) {
  const int tied = start_in_doomed_parent(/*end_with_shell=*/true);
  ASSERT_GT(tied, 0);
  EXPECT_TRUE(wait_until([&] { return !process_alive(tied); }, 2s));

  // The same start without the tie is the counter-check: this child outlives its killed parent, so
  // the death above comes from `end_with_shell`. It has to be killed by hand afterwards.
  const int free = start_in_doomed_parent(/*end_with_shell=*/false);
  ASSERT_GT(free, 0);
  EXPECT_TRUE(process_alive(free));
  ::kill(free, SIGKILL);
}

TEST(SpawnDetached, ReportsWhyAProgramCannotStart) {
  TempDir dir;
  Result<Process> missing =
      spawn_detached({.program = dir / "missing", .environment = current_environment()});
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "No such file or directory (os error 2)");
}

TEST(FileLock, AHolderThatIsKilledLeavesTheLockFree) {
  TempDir dir;
  const fs::path path = dir / "instance.lock";
  // A holder that is killed leaves the lock free for the next start.
  const pid_t holder = ::fork();
  if (holder == 0) {
    // `held` stays in scope during the pause, so the lock is held until the signal ends the
    // process. A holder that did not get the lock exits with 1 at once.
    Result<std::optional<FileLock>> held = try_lock_file(path);
    ::_exit(held && held.value() ? (::pause(), 0) : 1);
  }
  ASSERT_TRUE(wait_until(
      [&] {
        Result<std::optional<FileLock>> probe = try_lock_file(path);
        // The Result tells whether trying worked and the optional whether the lock was won. Only a
        // successful try with an empty optional shows that the holder has it.
        return probe && !probe.value();
      },
      5s));
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  Result<std::optional<FileLock>> after_crash = try_lock_file(path);
  ASSERT_TRUE(after_crash);
  EXPECT_TRUE(after_crash.value());
}

TEST(LocalSocket, DeliversTheFirstLineOfEachConnection) {
  TempDir dir;
  const fs::path path = dir / "instance.sock";
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<std::string> lines;
  // The callback and the test body share `lines`, so both touch it under `mutex`. The listener is
  // declared after everything the callback refers to and is therefore destroyed before it; `lock`,
  // declared later still, is released first, so it cannot hold up a callback at that point.
  Result<LocalListener> listener = listen_local(path, [&](std::string line) {
    const std::lock_guard lock(mutex);
    lines.push_back(std::move(line));
    arrived.notify_all();
  });
  ASSERT_TRUE(listener) << listener.error().full_text();

  ASSERT_TRUE(send_local(path, "show"));
  ASSERT_TRUE(send_local(path, std::string(1000, 'x')));
  std::unique_lock lock(mutex);
  ASSERT_TRUE(arrived.wait_for(lock, 5s, [&] { return lines.size() == 2; }));
  EXPECT_EQ(lines[0], "show");
  // The 1000 characters sent arrive as their first 256, so a long message is cut and not refused.
  EXPECT_EQ(lines[1], std::string(256, 'x'));
}

TEST(LocalSocket, SendingWithNoListenerSaysWhy) {
  TempDir dir;
  Result<void> sent = send_local(dir / "nobody.sock", "show");
  ASSERT_FALSE(sent);
  EXPECT_EQ(sent.error().message(), "No such file or directory (os error 2)");
}

TEST(TerminationRequest, ATermSignalBecomesACallInsteadOfTheEnd) {
  std::mutex mutex;
  std::condition_variable called;
  int calls = 0;
  on_termination_request([&] {
    const std::lock_guard lock(mutex);
    ++calls;
    called.notify_all();
  });
  // The default action of each of these signals would end the test program. They are three
  // different ones because equal signals can merge while pending, which would make a count of
  // exactly 3 unreliable.
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    ::kill(::getpid(), signal);
  }
  std::unique_lock lock(mutex);
  EXPECT_TRUE(called.wait_for(lock, 5s, [&] { return calls == 3; }));
  // The mutex is let go before the handler is replaced, so a callback waiting for it can finish.
  // The empty handler then takes the place of the lambda, whose captures refer to locals of this
  // test.
  lock.unlock();
  on_termination_request({});
}

}  // namespace
}  // namespace parvane::os
