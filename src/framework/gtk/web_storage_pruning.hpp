#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"

namespace parvane::framework::gtk {

// The web engine's folder under the app data folder, and its data folder in that.
inline constexpr std::string_view kWebViewFolder = "webview";
inline constexpr std::string_view kWebViewDataFolder = "webview/data";

// The top-level document's origin of one folder of the engine's origin storage, as
// "scheme://host[:port]", read from the record WebKit writes beside that storage (its `origin`
// file: the top origin, then the frame's origin, each as scheme, host and optional port in
// WebKit's persistent encoding). nullopt for a record this cannot read with certainty.
std::optional<std::string> top_origin_of_storage_record(std::span<const unsigned char> record);

// Removes, from WebKit's origin storage under `engine_data_dir`, what documents stored under a
// top-level origin on the loopback address (the server's, "http://127.0.0.1:<port>") that is
// not in `kept_origins`. Storage of other origins, and folders whose record cannot be read,
// stay as they are. Run it while no web process uses that storage.
Result<void> prune_web_storage(const std::filesystem::path& engine_data_dir,
                               const std::vector<std::string>& kept_origins);

}  // namespace parvane::framework::gtk
