/*
 * Tells a ZIP archive, a Windows executable and an OLE compound file apart by their leading bytes
 * alone, so a match says nothing about whether the rest is intact.
 */
#include "update/package_format.hpp"

namespace parvane::update {

Result<PackageFormat> recognise_package(std::string_view bytes) {
  using namespace std::string_view_literals;
  // The 05 06 pair is how an archive without entries begins, so an empty ZIP is recognised too.
  if (bytes.size() >= 4 && bytes.starts_with("PK"sv) &&
      (bytes.substr(2, 2) == "\x03\x04"sv || bytes.substr(2, 2) == "\x05\x06"sv ||
       bytes.substr(2, 2) == "\x07\x08"sv)) {
    return PackageFormat::zip;
  }
  // A spanned archive's first part carries a marker before the first entry.
  if (bytes.starts_with("PK00PK\x03\x04"sv)) {
    return PackageFormat::zip;
  }
  if (bytes.starts_with("MZ"sv)) {
    return PackageFormat::executable;
  }
  if (bytes.starts_with("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1"sv)) {
    return PackageFormat::msi;
  }
  return Error("invalid updater binary format");
}

}  // namespace parvane::update
