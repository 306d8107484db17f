#include "shell/stop_server_on_close.hpp"

namespace parvane::shell {

void stop_server(ServerState& state) {
  std::optional<os::Process> child = state.take();
  if (child) {
    // A server that has already ended is no failure; nothing is shown or logged either way.
    (void)child->terminate();
  }
}

void stop_server_on_close(framework::Window& window, const framework::WindowEvent& event) {
  if (event.kind != framework::WindowEventKind::close_requested) {
    return;
  }
  stop_server(window.app().state<ServerState>());
}

}  // namespace parvane::shell
