#pragma once

#include <webkit2/webkit2.h>

#include <cstddef>
#include <filesystem>
#include <optional>

#include "framework/gtk/glib_ref.hpp"
#include "framework/web_content.hpp"

namespace parvane::framework::gtk {

// The one web context of the application: its own data and cache folders under `storage_dir`
// (made already; empty: nothing kept beyond this start), web processes sandboxed, each with the
// extension that carries the message channel (messages up to `max_message_bytes`; the calls
// `early_refusals` refuse go without their payload), and downloads only where the user says.
// Custom URI schemes belong here too, registered before the first web view.
GObjectRef<WebKitWebContext> create_web_context(
    const std::filesystem::path& storage_dir, std::size_t max_message_bytes,
    const std::optional<EarlyRefusalRules>& early_refusals);

}  // namespace parvane::framework::gtk
