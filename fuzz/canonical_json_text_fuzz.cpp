// The raw JSON a page is sent, written from the feed's text: the same bytes as the bridge
// writes for the value the JSON library reads from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "bridge/reply.hpp"
#include "update/canonical_json_text.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  nlohmann::ordered_json value;
  try {
    value = nlohmann::ordered_json::parse(text);
  } catch (const nlohmann::ordered_json::exception&) {
    return 0;
  }
  std::string written;
  parvane::update::append_canonical_json_text(text, written);
  if (written != parvane::bridge::json_text(value)) {
    std::abort();
  }
  return 0;
}
