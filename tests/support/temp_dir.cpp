/*
 * Makes a uniquely named folder and removes it on destruction; the two folder functions return
 * paths fixed at build time.
 */
#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

namespace parvane::testing {

TempDir::TempDir() {
  std::string pattern =
      (fs::temp_directory_path() / "parvane test \xC3\xA9t\xC3\xA9-XXXXXX").string();
  // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
  if (::mkdtemp(pattern.data()) == nullptr) {
    ADD_FAILURE() << "mkdtemp failed for " << pattern;
  }
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Tests may leave read-only folders behind; make them writable again before removing.
  for (auto it = fs::recursive_directory_iterator(path_, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    // A folder is visited before the iterator descends into it, so it is readable by then.
    fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
  }
  fs::remove_all(path_, ignored);
}

fs::path bin_dir() {
  return PARVANE_BIN_DIR;
}
fs::path source_dir() {
  return PARVANE_SOURCE_DIR;
}

}  // namespace parvane::testing
