#include "framework/backend_app.hpp"

#include <cstdio>

namespace parvane::framework {

std::vector<Window*> BackendApp::windows() const {
  std::vector<Window*> open;
  for (const auto& [label, window] : windows_) {
    open.push_back(window.get());
  }
  return open;
}

Result<void> BackendApp::check_label_free(const std::string& label) const {
  if (windows_.contains(label)) {
    return Error("a window with label `" + label + "` already exists");
  }
  return {};
}

Window& BackendApp::add_window(std::unique_ptr<Window> window) {
  const std::string label = window->label();
  Window& added = *windows_.emplace(label, std::move(window)).first->second;
  emit_window_event(added, {WindowEventKind::created});
  emit_window_event(added, {WindowEventKind::webview_created});
  return added;
}

void BackendApp::forget_window(Window& window) {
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

int BackendApp::finish_event_loop(int code, bool restarting,
                                  const std::function<Result<void>()>& relaunch) {
  // Whatever the hooks stop (the server, a lock) must be gone before a successor starts.
  try {
    run_exit_hooks();
  } catch (const PanicUnwind&) {
    code = kFatalExitCode;
  }
  if (restarting && code != kFatalExitCode) {
    // A restart that cannot start the new process still ends this one normally.
    Result<void> relaunched = relaunch();
    if (!relaunched) {
      std::fprintf(stderr, "restart failed: %s\n", relaunched.error().full_text().c_str());
    }
    return 0;
  }
  return code;
}

}  // namespace parvane::framework
