// The feed document reader, on any text a feed server could send. It takes what the JSON
// library takes, whatever long strings it reads by itself.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string_view>
#include <utility>
#include <vector>

#include "update/feed_document.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  parvane::Result<parvane::update::JsonDocument> document =
      parvane::update::parse_feed_json(text, std::vector<std::string>{"linux-x86_64"});
  if (document.ok() != nlohmann::ordered_json::accept(text)) {
    std::abort();
  }
  if (document.ok()) {
    (void)parvane::update::read_feed_document(std::move(document).value());
  }
  return 0;
}
