#pragma once

#include "framework/app.hpp"
#include "shell/server_state.hpp"

namespace parvane::shell {

// Window-event listener: a close request of any window terminates the server at once, without
// waiting, and leaves the request itself to go ahead.
void stop_server_on_close(framework::Window& window, const framework::WindowEvent& event);

// Takes the server out of `state` and terminates it; does nothing when the slot is empty.
void stop_server(ServerState& state);

}  // namespace parvane::shell
