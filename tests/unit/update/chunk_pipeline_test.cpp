/*
 * Checks a pipeline that passes pushed chunks to a callback on a thread of its own and limits how
 * many bytes may wait. The test pushes, then calls drain(), which waits for the remaining chunks
 * and reports the callback's outcome. The lists filled by the callback are read after drain(),
 * when the consumer has finished with them.
 */
#include "update/chunk_pipeline.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <thread>
#include <vector>

namespace parvane::update {
namespace {

using namespace std::chrono_literals;

TEST(ChunkPipeline, ConsumesEveryChunkInOrderOnItsOwnThread) {
  std::vector<std::string> consumed;
  std::thread::id consumer_thread;
  ChunkPipeline pipeline(
      [&](std::string_view chunk) -> Result<void> {
        consumer_thread = std::this_thread::get_id();
        consumed.emplace_back(chunk);
        return {};
      },
      16);
  std::vector<std::string> pushed;
  for (int i = 0; i < 200; ++i) {
    // Sizes run from 1 byte ("0") to 9 bytes ("104" and six x), so the queue does not fill in even
    // steps towards the bound of 16.
    pushed.push_back(std::to_string(i) + std::string(static_cast<std::size_t>(i % 7), 'x'));
    ASSERT_TRUE(pipeline.push(pushed.back()).ok());
  }
  ASSERT_TRUE(pipeline.drain().ok());
  EXPECT_EQ(consumed, pushed);
  EXPECT_NE(consumer_thread, std::this_thread::get_id());
}

TEST(ChunkPipeline, HoldsThePusherWhileTheBoundIsReached) {
  std::promise<void> release;
  std::shared_future<void> released = release.get_future().share();
  std::atomic<int> started{0};
  ChunkPipeline pipeline(
      [&](std::string_view) -> Result<void> {
        ++started;
        released.wait();
        return {};
      },
      8);
  // The first chunk is taken by the consumer, which then waits; the next two fill the bound.
  ASSERT_TRUE(pipeline.push("aaaa").ok());
  while (started == 0) {
    std::this_thread::yield();
  }
  ASSERT_TRUE(pipeline.push("bbbb").ok());
  ASSERT_TRUE(pipeline.push("cccc").ok());
  // Pushed from another thread, because this one has to stay free to release the consumer.
  std::future<Result<void>> blocked =
      std::async(std::launch::async, [&] { return pipeline.push("dddd"); });
  // bbbb and cccc already make up the 8 bytes allowed.
  EXPECT_EQ(blocked.wait_for(200ms), std::future_status::timeout);
  release.set_value();
  EXPECT_TRUE(blocked.get().ok());
  EXPECT_TRUE(pipeline.drain().ok());
  EXPECT_EQ(started, 4);
}

TEST(ChunkPipeline, AFailureStopsTheConsumerAndIsReportedToPushAndDrain) {
  std::vector<std::string> consumed;
  ChunkPipeline pipeline(
      [&](std::string_view chunk) -> Result<void> {
        if (chunk == "bad") {
          return Error("the disk is full");
        }
        consumed.emplace_back(chunk);
        return {};
      },
      1024);
  ASSERT_TRUE(pipeline.push("one").ok());
  ASSERT_TRUE(pipeline.push("bad").ok());
  const Result<void> drained = pipeline.drain();
  ASSERT_FALSE(drained.ok());
  EXPECT_EQ(drained.error().message(), "the disk is full");
  // The error stays: a push after the failed drain gets it again.
  const Result<void> after = pipeline.push("two");
  ASSERT_FALSE(after.ok());
  EXPECT_EQ(after.error().message(), "the disk is full");
  EXPECT_EQ(consumed, std::vector<std::string>{"one"});
}

}  // namespace
}  // namespace parvane::update
