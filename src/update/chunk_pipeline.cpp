/*
 * Passes chunks in order from the pushing thread to a consumer on a thread of its own, through a
 * queue bounded in bytes. One mutex guards the shared state and one condition variable announces
 * its changes. The consumer's first failure is kept, and push and drain return it from then on.
 */
#include "update/chunk_pipeline.hpp"

#include <utility>

namespace parvane::update {

ChunkPipeline::ChunkPipeline(Consumer consume, std::size_t max_waiting_bytes)
    : consume_(std::move(consume)),
      max_waiting_bytes_(max_waiting_bytes),
      thread_([this] { run(); }) {}

// Drops what still waits, but lets a chunk being consumed finish before the join returns. Call
// drain first if everything must be consumed.
ChunkPipeline::~ChunkPipeline() {
  {
    const std::lock_guard lock(mutex_);
    stopping_ = true;
    waiting_.clear();
    waiting_bytes_ = 0;
  }
  changed_.notify_all();
  thread_.join();
}

Result<void> ChunkPipeline::push(std::string_view chunk) {
  std::unique_lock lock(mutex_);
  // One chunk larger than the bound still goes through, alone.
  changed_.wait(lock, [&] {
    // With a bound of 100 and 80 bytes waiting, a chunk of 30 blocks until at most 70 wait.
    return failure_.has_value() || waiting_.empty() ||
           waiting_bytes_ + chunk.size() <= max_waiting_bytes_;
  });
  if (failure_) {
    return *failure_;
  }
  waiting_.emplace_back(chunk);
  waiting_bytes_ += chunk.size();
  lock.unlock();
  changed_.notify_all();
  return {};
}

Result<void> ChunkPipeline::drain() {
  std::unique_lock lock(mutex_);
  // An empty queue is not enough: run may still be consuming the chunk it took last.
  changed_.wait(lock, [&] { return failure_.has_value() || (waiting_.empty() && !consuming_); });
  if (failure_) {
    return *failure_;
  }
  return {};
}

void ChunkPipeline::run() {
  std::unique_lock lock(mutex_);
  while (true) {
    changed_.wait(lock, [&] { return stopping_ || !waiting_.empty(); });
    if (stopping_) {
      return;
    }
    std::string chunk = std::move(waiting_.front());
    waiting_.pop_front();
    waiting_bytes_ -= chunk.size();
    consuming_ = true;
    // Unlocked while consuming, so that pushes can go on meanwhile.
    lock.unlock();
    Result<void> consumed = consume_(chunk);
    lock.lock();
    consuming_ = false;
    if (!consumed) {
      failure_ = consumed.error();
      waiting_.clear();
      waiting_bytes_ = 0;
    }
    changed_.notify_all();
    if (failure_) {
      // Nothing more is consumed; pushes fail from now on.
      changed_.wait(lock, [&] { return stopping_; });
      return;
    }
  }
}

}  // namespace parvane::update
