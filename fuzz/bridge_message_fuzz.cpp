// Message-channel messages come from any frame of any page. Each goes through the reader in its
// two steps (the size limit, the key first, the command right after it and the callback ids; then
// for a head that reads, the rest with and without its payload) and then the whole bridge, which
// judges the head before it reads the rest; "=" as a key value is replaced by the right key so
// that the judgement and dispatch are reached too.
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
  CallReading head = read_bridge_message_head(text, InvokeKey::from_text(std::string(kKey)));
  if (auto* call = std::get_if<ParsedCall>(&head)) {
    ParsedCall without_payload = *call;
    (void)read_bridge_message_body(text, *call, true);
    (void)read_bridge_message_body(text, without_payload, false);
  }
  shared_bridge().handle_bridge_message(
      BridgeMessage{.text = std::move(text), .sender = main_sender()});
  return 0;
}
