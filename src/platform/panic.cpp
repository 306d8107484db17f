#include "platform/panic.hpp"

#include <atomic>
#include <cstdlib>
#include <exception>

namespace parvane {
namespace {

std::atomic<PanicHook> g_hook{nullptr};

void run_hook(PanicInfo info) {
  if (PanicHook hook = g_hook.load()) {
    hook(info);
  }
}

// An exception that nothing caught is a fatal error too. Its location is unknown, so it is
// reported where it surfaced.
[[noreturn]] void on_terminate() {
  PanicInfo info{.file = "<uncaught exception>", .message = std::nullopt};
  if (std::exception_ptr current = std::current_exception()) {
    try {
      std::rethrow_exception(current);
    } catch (const PanicUnwind&) {
      // The hook already ran where the panic was raised.
      std::_Exit(kFatalExitCode);
    } catch (const std::exception& error) {
      info.message = error.what();
    } catch (...) {
    }
  }
  run_hook(std::move(info));
  std::_Exit(kFatalExitCode);
}

}  // namespace

void set_panic_hook(PanicHook hook) {
  g_hook.store(hook);
  std::set_terminate(on_terminate);
}

void panic(std::string message, SourceLocation location) {
  run_hook({location.file, location.line, location.column, std::move(message)});
  throw PanicUnwind{};
}

void panic_without_message(SourceLocation location) {
  run_hook({location.file, location.line, location.column, std::nullopt});
  throw PanicUnwind{};
}

}  // namespace parvane
