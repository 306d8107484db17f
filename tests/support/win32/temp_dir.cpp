// The Windows implementation of support/temp_dir.hpp, for the cross-built tests.

#include "support/temp_dir.hpp"

#include <gtest/gtest.h>
#include <windows.h>

#include <array>

#include "platform/os.hpp"

namespace parvane::testing {

TempDir::TempDir() {
  std::array<std::uint8_t, 6> random{};
  (void)os::fill_random(random);
  std::wstring name = L"parvane test \u00E9t\u00E9-";
  for (std::uint8_t byte : random) {
    name += L"0123456789abcdef"[byte >> 4];
    name += L"0123456789abcdef"[byte & 0xF];
  }
  path_ = fs::temp_directory_path() / name;
  if (!::CreateDirectoryW(path_.c_str(), nullptr)) {
    ADD_FAILURE() << "cannot create " << os::path_to_text(path_);
  }
}

TempDir::~TempDir() {
  std::error_code ignored;
  fs::remove_all(path_, ignored);
}

fs::path bin_dir() {
  return os::executable_path().value().parent_path();
}

}  // namespace parvane::testing
