/*
 * Builds shell scripts as text, with the paths between single quotes, so a path must not contain a
 * single quote itself.
 */
#include "support/fake_installer.hpp"

namespace parvane::testing {

std::string argument_recording_installer(const std::filesystem::path& record) {
  const std::string path = record.string();
  return "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + path + ".tmp' && mv '" + path + ".tmp' '" + path +
         "'\n";
}

std::string restarting_installer(const std::filesystem::path& record,
                                 const std::filesystem::path& program) {
  // exec replaces the shell, so the program runs under the installer's own pid.
  return argument_recording_installer(record) + "exec '" + program.string() + "'\n";
}

}  // namespace parvane::testing
