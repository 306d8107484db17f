/*
 * Runs one stored callback when the console reports Ctrl+C, Ctrl+Break, closing, logoff or
 * shutdown. Registration stores the callback under a mutex before installing the handler, which
 * happens once; later registrations just replace the callback.
 */
#include <windows.h>

#include <mutex>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

std::mutex g_mutex;
std::function<void()> g_request;

// The system calls this on a thread of its own.
BOOL WINAPI on_console_event(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT: {
      // The copy runs after the lock is released, so a callback that registers another one does
      // not deadlock.
      std::function<void()> request;
      {
        const std::lock_guard lock(g_mutex);
        request = g_request;
      }
      if (!request) {
        // FALSE hands the event to the next handler, by default the system's, which ends the
        // process.
        return FALSE;
      }
      request();
      return TRUE;
    }
    default:
      return FALSE;
  }
}

}  // namespace

void on_termination_request(std::function<void()> request) {
  {
    const std::lock_guard lock(g_mutex);
    g_request = std::move(request);
  }
  static const bool installed = ::SetConsoleCtrlHandler(on_console_event, TRUE) != 0;
  (void)installed;
}

}  // namespace parvane::os
