// Prints the installer kind recorded in this program, "unknown" when there is none: a small
// executable that tests patch the way scripts/package patches tessory-shell.
#include <cstdio>

#include "appdef/recorded_installer_kind.hpp"

int main() {
  const auto kind = parvane::appdef::recorded_installer_kind();
  std::printf("%s\n", kind ? kind->c_str() : "unknown");
  return 0;
}
