#pragma once

// The module's own page script, embedded at build time from scripts/.

#include <string_view>

namespace parvane::platform::gtk::scripts {

extern const std::string_view ipc_channel;

}  // namespace parvane::platform::gtk::scripts
