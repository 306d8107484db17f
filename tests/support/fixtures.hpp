#pragma once

// The fixtures that any test may use, in tests/fixtures/ of the source tree: web applications for
// the shell (a folder with a server.js each), and node_modules/, the module their servers share.

#include <string_view>

#include "support/temp_dir.hpp"

namespace parvane::testing {

fs::path fixtures_dir();
// The fixture `name`, e.g. "daily-webapp".
fs::path fixture_path(std::string_view name);

}  // namespace parvane::testing
