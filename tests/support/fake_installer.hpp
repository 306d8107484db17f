#pragma once

#include <filesystem>
#include <string>

namespace parvane::testing {

// A shell script to stand in for an installer: it writes its arguments, one a line, to
// `record`, whole (written beside it first, then moved into place), so that a test can see
// what the installer hand-off passed.
std::string argument_recording_installer(const std::filesystem::path& record);

}  // namespace parvane::testing
