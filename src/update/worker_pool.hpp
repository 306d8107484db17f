#pragma once

// Threads for the updater's commands, so that a feed request or a download never holds up the
// event loop. Every task starts at once: the pool grows by a thread whenever none is free, so a
// stalled transfer never holds up another command. Finished threads wait for the next task.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace parvane::update {

class WorkerPool {
 public:
  WorkerPool() = default;
  // Runs what is queued, then joins: every task's responder answers before the pool is gone.
  ~WorkerPool();
  WorkerPool(const WorkerPool&) = delete;
  WorkerPool& operator=(const WorkerPool&) = delete;

  // Any thread. The task starts at once, on a free thread or a new one. A task may be move-only
  // (it usually holds a responder).
  template <class Task>
  void post(Task task) {
    enqueue([shared = std::make_shared<Task>(std::move(task))] { (*shared)(); });
  }
  // Returns once every task posted so far has finished.
  void wait_idle();

 private:
  void enqueue(std::function<void()> task);
  void work();

  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable idle_;
  std::deque<std::function<void()>> queue_;
  std::size_t running_ = 0;
  std::size_t free_ = 0;  // threads waiting for a task
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

}  // namespace parvane::update
