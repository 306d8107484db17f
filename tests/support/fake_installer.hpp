#pragma once

#include <filesystem>
#include <string>

namespace parvane::testing {

// A shell script to stand in for an installer: it writes its arguments, one a line, to
// `record`, whole (written beside it first, then moved into place), so that a test can see
// what the installer hand-off passed.
std::string argument_recording_installer(const std::filesystem::path& record);

// The same, and then it becomes `program` (exec, with the environment it was started with), as
// an installer that has replaced the program starts it again: at once, so that whatever the
// ending copy had to let go of must be free by the time the installer starts.
std::string restarting_installer(const std::filesystem::path& record,
                                 const std::filesystem::path& program);

}  // namespace parvane::testing
