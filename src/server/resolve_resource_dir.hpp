#pragma once

#include <filesystem>
#include <optional>

namespace parvane::server {

// The folder the shipped runtime and web application are looked up under: the folder the window
// shell reports, else `resources` beside the executable, else the relative `resources`. Never
// fails; a wrong guess shows up later as a missing runtime or web application.
std::filesystem::path resolve_resource_dir(
    const std::optional<std::filesystem::path>& reported_by_shell);

}  // namespace parvane::server
