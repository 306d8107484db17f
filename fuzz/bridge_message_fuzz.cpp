// Message-channel messages come from any frame of any page. Each goes through the reader (the
// key-first check, the size and depth limits, then the parser) and then the whole bridge; "="
// as a key value is replaced by the right key so that dispatch is reached too.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "bridge/bridge_message_parser.hpp"
#include "fuzz_bridge.hpp"

using namespace parvane::bridge;
using namespace parvane::bridge::fuzzing;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  if (const std::size_t marker = text.find("\"=\""); marker != std::string::npos) {
    text.replace(marker, 3, "\"" + std::string(kKey) + "\"");
  }
  (void)read_bridge_message(text, InvokeKey::from_text(std::string(kKey)));
  shared_bridge().handle_bridge_message(
      BridgeMessage{.text = std::move(text), .sender = main_sender()});
  return 0;
}
