/*
 * Locates the shared fixtures below the source tree, without checking that they exist.
 */
#include "support/fixtures.hpp"

namespace parvane::testing {

fs::path fixtures_dir() {
  return source_dir() / "tests" / "fixtures";
}

fs::path fixture_path(std::string_view name) {
  return fixtures_dir() / name;
}

}  // namespace parvane::testing
