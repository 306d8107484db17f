// The updater's settings reader, on any JSON document.
#include <cstddef>
#include <cstdint>

#include "update/updater_settings.hpp"

// Results are thrown away, so an input counts as a finding only when it crashes, hangs or lets an
// exception escape.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const nlohmann::ordered_json json = nlohmann::ordered_json::parse(data, data + size, nullptr,
                                                                    /*allow_exceptions=*/false);
  if (json.is_discarded()) {
    return 0;
  }
  parvane::Result<parvane::update::UpdaterSettings> settings =
      parvane::update::read_updater_settings(json);
  // The check runs only on settings the reader accepted, so it never sees a half-read value.
  if (settings.ok()) {
    (void)parvane::update::check_updater_settings(settings.value());
  }
  return 0;
}
