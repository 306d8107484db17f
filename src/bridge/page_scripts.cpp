/*
 * Builds JavaScript source text by concatenation. Arguments named with a js suffix go in unquoted
 * as expressions, while plain text is first turned into a JSON literal.
 */
#include "bridge/page_scripts.hpp"

#include "bridge/role_names.hpp"

namespace parvane::bridge {
namespace {

std::string bridge_object() {
  return "window." + std::string(names::kBridgeObject);
}

}  // namespace

std::string run_callback_script(CallbackId callback, std::string_view data_js) {
  return bridge_object() + ".runCallback(" + std::to_string(callback) + ", " +
         std::string(data_js) + ")";
}

std::string array_buffer_js(std::string_view bytes) {
  std::string list = "[";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0) {
      list += ',';
    }
    // Without the cast a byte such as 0xFF could print as -1 where char is signed; bytes 1 and 255
    // give new Uint8Array([1,255]).buffer.
    list += std::to_string(static_cast<unsigned char>(bytes[i]));
  }
  list += ']';
  return "new Uint8Array(" + list + ").buffer";
}

std::string channel_message_js(std::string_view message_js, std::optional<std::uint64_t> index) {
  if (!index) {
    return std::string(message_js);
  }
  return "{ message: " + std::string(message_js) + ", index: " + std::to_string(*index) + " }";
}

std::string fetch_channel_data_script(CallbackId callback, std::string_view data_id,
                                      std::optional<std::uint64_t> index) {
  const Json headers = {{std::string(names::kChannelIdHeader), std::string(data_id)}};
  // The word response is both the arrow function's parameter and the message expression, so index
  // 3 yields { message: response, index: 3 }.
  return bridge_object() + ".invoke(" + json_text(Json(names::kChannelFetchCommand)) +
         ", null, { headers: " + json_text(headers) + " }).then((response) => " +
         run_callback_script(callback, channel_message_js("response", index)) +
         ").catch(console.error)";
}

std::string console_error_script(std::string_view text) {
  // JSON quoting keeps quotes and line breaks in the text from ending the literal.
  return "console.error(" + json_text(Json(text)) + ")";
}

}  // namespace parvane::bridge
