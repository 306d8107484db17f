#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <thread>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

// The handler only writes a byte to a pipe (all a signal handler may safely do); a thread of its
// own reads it and runs the callback as ordinary code.
int g_wake_fd = -1;

void on_signal(int) {
  const int saved = errno;
  const char byte = 1;
  (void)!::write(g_wake_fd, &byte, 1);
  errno = saved;
}

std::mutex g_mutex;
std::function<void()> g_request;

void serve_requests(int read_fd) {
  for (;;) {
    char byte = 0;
    const ssize_t count = ::read(read_fd, &byte, 1);
    if (count < 0 && errno == EINTR) {
      continue;
    }
    if (count <= 0) {
      return;
    }
    std::function<void()> request;
    {
      const std::lock_guard lock(g_mutex);
      request = g_request;
    }
    if (request) {
      request();
    }
  }
}

}  // namespace

void on_termination_request(std::function<void()> request) {
  {
    const std::lock_guard lock(g_mutex);
    g_request = std::move(request);
  }
  static const bool installed = [] {
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
      return false;
    }
    g_wake_fd = fds[1];
    std::thread(serve_requests, fds[0]).detach();
    struct sigaction action {};
    action.sa_handler = on_signal;
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
      ::sigaction(signal, &action, nullptr);
    }
    return true;
  }();
  (void)installed;
}

}  // namespace parvane::os
