#include "appdef/recorded_installer_kind.hpp"

#include <array>

namespace parvane::appdef {
namespace {

// The tag and its empty field, as one block of bytes in the executable's read-only data. Volatile:
// the compiler knows the bytes it put there and would fold them into the reading code, but the
// packager changes them in the file after linking.
struct Marker {
  char tag[kInstallerKindTag.size()];
  char field[kInstallerKindFieldSize];
};

constexpr Marker make_marker() {
  Marker marker{};
  for (std::size_t i = 0; i < kInstallerKindTag.size(); ++i) {
    marker.tag[i] = kInstallerKindTag[i];
  }
  return marker;
}

volatile const Marker kMarker = make_marker();

}  // namespace

std::optional<std::string> installer_kind_from_field(std::string_view field) {
  const std::string_view text = field.substr(0, field.find('\0'));
  if (text == "nsis" || text == "msi") {
    return std::string(text);
  }
  return std::nullopt;
}

std::optional<std::string> recorded_installer_kind() {
  std::array<char, kInstallerKindFieldSize> field{};
  for (std::size_t i = 0; i < field.size(); ++i) {
    field[i] = kMarker.field[i];
  }
  return installer_kind_from_field(std::string_view(field.data(), field.size()));
}

}  // namespace parvane::appdef
