#pragma once

#include <filesystem>

namespace parvane::server {

// The path without the extended-length prefix (`\\?\` or `\\?\UNC\`) that the system may put in
// front of a folder it reports. The server process and its users get the plain form, which
// every program understands.
std::filesystem::path strip_verbatim_prefix(const std::filesystem::path& path);

}  // namespace parvane::server
