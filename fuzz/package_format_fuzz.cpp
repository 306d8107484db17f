// Installer-kind recognition and archive extraction, on any downloaded bytes. Extraction writes
// into a fresh folder that is removed again; it must never write beside it.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "update/package_format.hpp"
#include "update/zip_extract.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const parvane::Result<parvane::update::PackageFormat> format =
      parvane::update::recognise_package(bytes);
  if (!format.ok() || format.value() != parvane::update::PackageFormat::zip) {
    return 0;
  }
  namespace fs = std::filesystem;
  static const fs::path root = fs::temp_directory_path() / "parvane-zip-fuzz";
  const fs::path folder = root / "update";
  std::error_code ignored;
  fs::remove_all(root, ignored);
  fs::create_directories(folder);
  (void)parvane::update::extract_zip(bytes, folder);
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != folder) {
      __builtin_trap();
    }
  }
  fs::remove_all(root, ignored);
  return 0;
}
