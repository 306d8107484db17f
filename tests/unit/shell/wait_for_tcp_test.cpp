#include "shell/wait_for_tcp.hpp"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

#include "support/loopback_listener.hpp"

namespace parvane::shell {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A clock that moves only when the wait sleeps or an attempt takes time, and a server that
// starts accepting at a chosen attempt.
struct ScriptedWorld {
  Clock::time_point now = Clock::time_point() + 1h;
  std::chrono::milliseconds attempt_duration = 0ms;
  // Attempts are counted from 1, so -1 never matches; the same holds for the pauses below.
  int accept_at_attempt = -1;  // never
  int stop_at_pause = -1;      // never
  int attempts = 0;
  std::vector<std::chrono::milliseconds> sleeps;

  // The callbacks change this object through the captured pointer, so it must outlive the wait.
  // The counters can be read once the wait returns.
  TcpProbe probe() {
    return {
        .now = [this] { return now; },
        .connect_once =
            [this](const std::string& host, std::uint16_t port) {
              EXPECT_EQ(host, "127.0.0.1");
              EXPECT_EQ(port, 4711);
              // Time passes before the answer is given, so a slow attempt can begin before the
              // deadline and end after it.
              now += attempt_duration;
              return ++attempts == accept_at_attempt;
            },
        .pause =
            [this](std::chrono::milliseconds delay) {
              sleeps.push_back(delay);
              now += delay;
              // Returning false tells the wait to stop. With stop_at_pause = 2 the first pause
              // returns true and the second false.
              return static_cast<int>(sleeps.size()) != stop_at_pause;
            },
    };
  }
};

TEST(WaitForTcp, AServerAlreadyListeningIsFoundByTheFirstAttemptWithoutSleeping) {
  ScriptedWorld world{.accept_at_attempt = 1};
  EXPECT_TRUE(wait_for_tcp("127.0.0.1", 4711, 20s, world.probe()));
  EXPECT_EQ(world.attempts, 1);
  EXPECT_TRUE(world.sleeps.empty());
}

TEST(WaitForTcp, RetriesEvery120MillisecondsUntilTheServerAccepts) {
  ScriptedWorld world{.accept_at_attempt = 4};
  EXPECT_TRUE(wait_for_tcp("127.0.0.1", 4711, 20s, world.probe()));
  // Four attempts have three pauses between them, and none follows the successful one.
  EXPECT_EQ(world.sleeps, std::vector<std::chrono::milliseconds>(3, 120ms));
}

TEST(WaitForTcp, GivesUpOnlyWhenTheDeadlineHasPassedBeforeAnAttempt) {
  ScriptedWorld world;
  const Clock::time_point start = world.now;
  EXPECT_FALSE(wait_for_tcp("127.0.0.1", 4711, 1s, world.probe()));
  // Attempts at 0, 120, ..., 960 ms; at 1080 ms the deadline has passed.
  EXPECT_EQ(world.attempts, 9);
  // The ninth attempt at 960 ms is followed by one more pause, so the clock stands at 1080 ms when
  // the wait gives up.
  EXPECT_GE(world.now - start, 1s);
}

TEST(WaitForTcp, APauseThatSaysStopEndsTheWaitAtOnceAsATimeout) {
  // A server that has ended: no attempt after the pause that noticed it.
  ScriptedWorld world{.stop_at_pause = 2};
  EXPECT_FALSE(wait_for_tcp("127.0.0.1", 4711, 20s, world.probe()));
  // The sequence is attempt, pause, attempt, pause; the second pause ends it, long before the 20 s
  // limit.
  EXPECT_EQ(world.attempts, 2);
}

TEST(WaitForTcp, AnAttemptThatStartsBeforeTheDeadlineRunsToItsEndAndCounts) {
  // The second attempt starts at 1120 ms of a 1200 ms limit and ends at 2120 ms.
  ScriptedWorld world{.attempt_duration = 1000ms, .accept_at_attempt = 2};
  const Clock::time_point start = world.now;
  EXPECT_TRUE(wait_for_tcp("127.0.0.1", 4711, 1200ms, world.probe()));
  // The wait succeeds at 1000 + 120 + 1000 = 2120 ms, so the deadline limits when an attempt may
  // start, not when it ends.
  EXPECT_GT(world.now - start, 1200ms);
}

TEST(WaitForTcp, APortThatAcceptsButNeverAnswersCountsAsReadyAndSeesNoBytes) {
  const testing::LoopbackListener listener;
  ASSERT_TRUE(listener.listening());

  EXPECT_TRUE(wait_for_tcp("127.0.0.1", listener.port(), 5s));

  const int connection = listener.accept();
  ASSERT_GE(connection, 0);
  char byte = 0;
  EXPECT_EQ(::recv(connection, &byte, 1, 0), 0) << "the probe sent something";
  ::close(connection);
}

}  // namespace
}  // namespace parvane::shell
