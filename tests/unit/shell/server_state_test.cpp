/*
 * Checks how ServerState holds the server's process and how stop_server ends it, using real child
 * processes. A handle is moved in with store(), and stop_server leaves the slot empty, so a
 * repeated call has nothing to act on.
 */
#include "shell/server_state.hpp"

#include <gtest/gtest.h>
#include <signal.h>

#include "shell/stop_server_on_close.hpp"
#include "support/child_process.hpp"

namespace parvane::shell {
namespace {

using namespace std::chrono_literals;

os::Process start_sleeper() {
  Result<os::Process> child = os::spawn_detached(
      {.program = "/bin/sleep", .arguments = {"60"}, .environment = os::current_environment()});
  EXPECT_TRUE(child.ok());
  return std::move(child.value());
}

TEST(StopServer, TerminatesTheStoredServerOnceAndThenFindsTheSlotEmpty) {
  ServerState state;
  os::Process server = start_sleeper();
  // The number is copied first because the handle is moved into the state on the next line.
  const int pid = server.id();
  state.store(std::move(server));
  ASSERT_TRUE(testing::process_alive(pid));

  stop_server(state);
  EXPECT_TRUE(testing::wait_until([&] { return !testing::process_alive(pid); }, 5s));
  EXPECT_FALSE(state.take().has_value());
  stop_server(state);  // a second close request: nothing there, nothing happens
}

TEST(StopServer, AServerThatHasAlreadyEndedIsNoFailure) {
  ServerState state;
  Result<os::Process> quick =
      os::spawn_detached({.program = "/bin/true", .environment = os::current_environment()});
  ASSERT_TRUE(quick.ok());
  const int pid = quick->id();
  state.store(std::move(quick.value()));
  // Let the process end first, so that stop_server meets one that is already gone.
  testing::wait_until([&] { return !testing::process_alive(pid); }, 5s);
  stop_server(state);
  EXPECT_FALSE(state.take().has_value());
}

TEST(ServerStateStore, ReplacingAHandleReleasesItWithoutStoppingItsProcess) {
  ServerState state;
  os::Process first = start_sleeper();
  const int first_pid = first.id();
  state.store(std::move(first));
  state.store(start_sleeper());
  EXPECT_TRUE(testing::process_alive(first_pid));
  // Stops the second sleeper, the one still stored. The first is no longer held by the state, so
  // it has to be killed by its number.
  stop_server(state);
  ::kill(first_pid, SIGKILL);
}

}  // namespace
}  // namespace parvane::shell
