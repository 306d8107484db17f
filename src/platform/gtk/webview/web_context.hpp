#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <filesystem>

#include "platform/gtk/glib_ref.hpp"

namespace parvane::platform::gtk {

// The one web context of the application: its own data and cache folders under `storage_dir`
// (made already; empty: nothing kept beyond this start), web processes sandboxed, each with the
// extension that carries the message channel (messages up to `max_message_bytes`), and downloads
// only where the user says. Custom URI schemes belong here too, registered before the first web
// view.
GObjectRef<WebKitWebContext> create_web_context(const std::filesystem::path& storage_dir,
                                                std::size_t max_message_bytes);

}  // namespace parvane::platform::gtk
