/*
 * Runs a function with at least the requested stack size and returns once it has finished.
 * run_with_stack() calls it directly when the main thread's stack limit allows, and otherwise
 * hands it to a new thread and waits for that.
 */
#include <pthread.h>
#include <sys/resource.h>
#include <unistd.h>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

struct ThreadStart {
  std::string name;
  const std::function<void()>* body;
};

void* thread_main(void* argument) {
  const auto* start = static_cast<ThreadStart*>(argument);
  // Linux keeps at most 15 characters of a thread name.
  pthread_setname_np(pthread_self(), start->name.substr(0, 15).c_str());
  (*start->body)();
  return nullptr;
}

bool main_stack_may_grow_to(std::size_t bytes) {
  if (gettid() != getpid()) {
    return false;  // the stacks of other threads have a fixed size
  }
  rlimit limit{};
  if (getrlimit(RLIMIT_STACK, &limit) != 0) {
    return false;
  }
  return limit.rlim_cur == RLIM_INFINITY || limit.rlim_cur >= bytes;
}

}  // namespace

Result<void> run_on_joined_thread(const std::string& name, std::size_t stack_bytes,
                                  const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  // Lives on this stack and points to the caller's body; the join below keeps both valid while the
  // thread runs.
  ThreadStart start{name, &body};
  pthread_t thread;
  // The pthread calls return their error instead of setting errno.
  if (error == 0) {
    error = pthread_create(&thread, &attributes, thread_main, &start);
  }
  pthread_attr_destroy(&attributes);
  if (error != 0) {
    return Error(os_error_text(error));
  }
  pthread_join(thread, nullptr);
  return {};
}

Result<void> run_with_stack(const std::string& name, std::size_t stack_bytes,
                            const std::function<void()>& body) {
  // With a limit of 8 MiB, a request for 4 MiB runs here on the main thread, one for 16 MiB on a
  // new thread.
  if (main_stack_may_grow_to(stack_bytes)) {
    body();
    return {};
  }
  return run_on_joined_thread(name, stack_bytes, body);
}

}  // namespace parvane::os
