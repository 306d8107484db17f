// The Windows implementation of support/temp_dir.hpp, for the cross-built tests.

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "platform/os.hpp"
#include "platform/text.hpp"

namespace parvane::testing {

// The name is made unique by six random bytes written in hex.
TempDir::TempDir() {
  std::array<std::uint8_t, 6> random{};
  (void)os::fill_random(random);
  path_ = fs::temp_directory_path() /
          os::path_from_text("parvane test \xC3\xA9t\xC3\xA9-" + text::to_hex(random));
  // Creation fails when the name already exists, so a folder is never silently shared with another
  // test.
  if (!::CreateDirectoryW(path_.c_str(), nullptr)) {
    ADD_FAILURE() << "cannot create " << os::path_to_text(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

// The folder of the running test program, so the other programs are expected beside it.
fs::path bin_dir() {
  return os::executable_path().value().parent_path();
}

}  // namespace parvane::testing
