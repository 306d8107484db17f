#pragma once

// Hands the chunks of a transfer to a thread of their own, so that what is done with them
// (writing them to disk and hashing them) runs beside the transfer instead of holding up the
// socket between two reads. At most a bounded number of bytes wait between the two.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>

#include "platform/result.hpp"

namespace parvane::update {

class ChunkPipeline {
 public:
  using Consumer = std::function<Result<void>(std::string_view chunk)>;

  // `consume` runs on the pipeline's thread, for each chunk in order, until it fails once.
  ChunkPipeline(Consumer consume, std::size_t max_waiting_bytes);
  // Drops whatever still waits and stops the thread; a chunk being consumed is finished first.
  ~ChunkPipeline();
  ChunkPipeline(const ChunkPipeline&) = delete;
  ChunkPipeline& operator=(const ChunkPipeline&) = delete;

  // Copies `chunk` in, waiting while the bound is reached. Fails with the consumer's error
  // once it has failed: that chunk and every later one are dropped.
  Result<void> push(std::string_view chunk);
  // Waits until every chunk pushed has been consumed; the consumer's error if it failed.
  Result<void> drain();

 private:
  void run();

  Consumer consume_;
  std::size_t max_waiting_bytes_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<std::string> waiting_;
  std::size_t waiting_bytes_ = 0;
  bool consuming_ = false;
  bool stopping_ = false;
  std::optional<Error> failure_;
  std::thread thread_;  // last: started once everything above exists
};

}  // namespace parvane::update
