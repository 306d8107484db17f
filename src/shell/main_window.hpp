#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "framework/app.hpp"
#include "shell/window_record.hpp"

namespace parvane::shell {

// The permission set is bound to this label.
inline constexpr const char* kMainWindowLabel = "main";

// The address of the local server, as the main window opens it.
std::string server_url(std::uint16_t port);

// The settings of the window "main" on `url`, shown as `record` says.
framework::WindowOptions main_window_options(const std::string& url, const WindowRecord& record);

}  // namespace parvane::shell
