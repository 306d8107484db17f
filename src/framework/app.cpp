/*
 * Implements the parts of App that need no backend: folders, window lookup, listeners, exit hooks
 * and quitting. Work that touches windows from other threads is queued with dispatch, and the
 * windows are looked up when the task runs.
 */
#include "framework/app.hpp"

#include <utility>

#include "platform/os.hpp"

namespace parvane::framework {

std::optional<std::filesystem::path> App::resource_dir() const {
  Result<std::filesystem::path> executable = os::executable_path();
  if (!executable || !executable->has_parent_path()) {
    return std::nullopt;
  }
  return executable->parent_path();
}

Result<std::filesystem::path> App::app_data_dir() const {
  std::optional<std::filesystem::path> roaming = os::roaming_data_dir();
  if (!roaming) {
    return Error("unknown path");
  }
  return *roaming / identity_.identifier;
}

// Iterates over the live list, so a listener must not add another one while it handles an event.
void App::emit_window_event(Window& window, const WindowEvent& event) {
  for (const WindowEventListener& listener : listeners_) {
    listener(window, event);
  }
}

Window* App::find_window(std::string_view label) const {
  for (Window* window : windows()) {
    if (window->label() == label) {
      return window;
    }
  }
  return nullptr;
}

void App::eval_in_page(std::string_view label, std::string script) {
  // Always through the loop, even from the main thread, so that scripts asked for from any
  // thread keep one order.
  dispatch([this, label = std::string(label), script = std::move(script)] {
    // The window may have closed since the call, in which case the script is dropped.
    if (Window* window = find_window(label)) {
      window->eval_script(script);
    }
  });
}

void App::serve_web_content(WebContentHandlers handlers) {
  // Handlers set later would miss windows that already exist, so this order is enforced by a
  // panic.
  if (window_count() > 0) {
    panic("web content must be served before the first window is created");
  }
  web_content_ = std::move(handlers);
}

void App::add_window_event_listener(WindowEventListener listener) {
  listeners_.push_back(std::move(listener));
}

void App::run_exit_hooks() {
  // The list is emptied before the first hook runs, so a repeated call runs none twice.
  for (const ExitHook& hook : std::exchange(exit_hooks_, {})) {
    hook(*this);
  }
}

void App::request_quit() {
  // Set before dispatching, so that a step blocking the main thread can see the request while the
  // task still waits.
  quit_requested_ = true;
  dispatch([this] {
    const std::vector<Window*> open = windows();
    // With no window to receive a close request, the loop has to be ended directly.
    if (open.empty()) {
      exit(0);
      return;
    }
    for (Window* window : open) {
      window->request_close();
    }
  });
}

std::string setup_failure_message(const Error& error) {
  return "Failed to setup app: error encountered during setup hook: " + error.message();
}

}  // namespace parvane::framework
