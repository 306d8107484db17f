#include "framework/backend_app.hpp"

namespace parvane::framework {

int BackendApp::run_event_loop(const SetupStep& setup) {
  loop().run([this, &setup] {
    Result<void> done = setup(*this);
    if (!done) {
      panic(setup_failure_message(done.error()));
    }
  });
  return finish_event_loop();
}

std::vector<Window*> BackendApp::windows() const {
  std::vector<Window*> open;
  for (const auto& [label, window] : windows_) {
    open.push_back(window.get());
  }
  return open;
}

Result<Window*> BackendApp::create_window(const WindowOptions& options) {
  PARVANE_TRY(window_system());
  if (windows_.contains(options.label)) {
    return Error("a window with label `" + options.label + "` already exists");
  }
  PARVANE_TRY_ASSIGN(std::unique_ptr<Window> opened, open_window(options));
  Window& added = *windows_.emplace(options.label, std::move(opened)).first->second;
  emit_window_event(added, {WindowEventKind::created});
  emit_window_event(added, {WindowEventKind::webview_created});
  return &added;
}

bool BackendApp::exit_and_start(Successor successor) {
  return loop().stop({.code = 0, .successor = std::move(successor)});
}

void BackendApp::window_close_requested(Window& window) {
  emit_window_event(window, {WindowEventKind::close_requested});
}

void BackendApp::window_changed(Window& window, const WindowEvent& event) {
  emit_window_event(window, event);
}

void BackendApp::window_destroyed(Window& window) {
  // Owned here until the listeners are done with it, fatal errors included.
  auto forgotten = windows_.extract(window.label());
  if (forgotten.empty() || forgotten.mapped().get() != &window) {
    return;  // never opened: its creation failed before the list took it
  }
  if (web_content().on_webview_destroyed) {
    web_content().on_webview_destroyed(window.label());
  }
  emit_window_event(window, {WindowEventKind::destroyed});
  if (windows_.empty()) {
    exit(0);
  }
}

void BackendApp::destroy_windows() {
  for (Window* window : windows()) {
    window->destroy();
  }
}

int BackendApp::finish_event_loop() {
  LoopEnd& end = loop().chosen_end();
  // Whatever the hooks stop (the server, the instance lock) must be gone before a successor
  // starts: a restarted copy that found the lock taken would only bring this copy's window to
  // the front and end.
  try {
    run_exit_hooks();
  } catch (const PanicUnwind&) {
    return kFatalExitCode;
  }
  if (!end.successor || end.code == kFatalExitCode) {
    return end.code;
  }
  // What the successor needs (an installer's file) it holds itself: the windows' resource
  // tables go with them.
  destroy_windows();
  if (end.code == kFatalExitCode) {
    return end.code;  // a listener of the windows' end failed
  }
  // The windows and the server are gone already: a successor that does not start leaves the
  // user with nothing, which the crash hook reports (the startup log, a dialog).
  return catch_panic([&] {
    Result<void> started = end.successor->start();
    if (!started) {
      panic(end.successor->name + " could not be started: " + started.error().full_text());
    }
  })
             ? 0
             : kFatalExitCode;
}

}  // namespace parvane::framework
