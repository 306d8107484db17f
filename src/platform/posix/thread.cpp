#include <pthread.h>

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

}  // namespace

Result<void> run_on_joined_thread(const std::string& name, std::size_t stack_bytes,
                                  const std::function<void()>& body) {
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int error = pthread_attr_setstacksize(&attributes, stack_bytes);
  ThreadStart start{name, &body};
  pthread_t thread;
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

}  // namespace parvane::os
