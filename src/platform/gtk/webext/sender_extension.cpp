// The web-process side of the message channel: loaded by WebKit into every web process, it
// gives each document, in every frame, `window.ipc.postMessage`. A message goes to the shell
// with the address of the document whose window received the function and whether that
// document is the top-level one. Both are taken here, in the process that runs the sender,
// when its window is set up: what the web view shows when the message arrives says nothing
// about who sent it (during a redirect it is already the next document's address).
//
// The channel is frozen and not writable, so page script can neither replace it nor put itself
// in front of it; its length check runs before the text is copied out of the page.

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <string>

namespace {

struct ChannelSettings {
  std::string message_name;
  std::uint64_t max_bytes = 0;
};

WebKitWebExtension* g_extension = nullptr;
ChannelSettings g_settings;

// What the shell needs to judge a document's messages, fixed when its window is set up.
struct DocumentSender {
  guint64 page_id = 0;
  std::string document_url;
  bool top_frame = false;
};

void post_to_shell(JSCValue* message, gpointer data) {
  const auto* sender = static_cast<const DocumentSender*>(data);
  if (!jsc_value_is_string(message)) {
    return;  // the channel carries text only
  }
  WebKitWebPage* page = webkit_web_extension_get_page(g_extension, sender->page_id);
  if (page == nullptr) {
    return;
  }
  GBytes* text = jsc_value_to_string_as_bytes(message);
  if (g_bytes_get_size(text) > g_settings.max_bytes) {
    g_bytes_unref(text);
    jsc_context_throw(jsc_value_get_context(message), "bridge message exceeds the size limit");
    return;
  }
  GVariant* parameters =
      g_variant_new("(@aysb)", g_variant_new_from_bytes(G_VARIANT_TYPE_BYTESTRING, text, TRUE),
                    sender->document_url.c_str(), sender->top_frame ? TRUE : FALSE);
  g_bytes_unref(text);
  webkit_web_page_send_message_to_view(
      page, webkit_user_message_new(g_settings.message_name.c_str(), parameters), nullptr, nullptr,
      nullptr);
}

// Wraps the native function before any page script runs: the length of a string is read
// without copying it, and console.error is the one the page had before it could patch it.
constexpr const char* kChannelWrapper = R"js(
(function (send, limit) {
  const consoleError = console.error.bind(console);
  return Object.freeze({
    postMessage: function postMessage(message) {
      if (typeof message !== 'string') {
        return;
      }
      if (message.length > limit) {
        consoleError('bridge message of ' + message.length +
                     ' characters dropped: the limit is ' + limit + ' bytes');
        return;
      }
      send(message);
    },
  });
})
)js";

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  const char* uri = webkit_frame_get_uri(frame);
  auto* sender = new DocumentSender{.page_id = webkit_web_page_get_id(page),
                                    .document_url = uri != nullptr ? uri : "",
                                    .top_frame = webkit_frame_is_main_frame(frame) != FALSE};
  JSCValue* send = jsc_value_new_function(
      context, nullptr, G_CALLBACK(post_to_shell), sender,
      [](gpointer data) { delete static_cast<DocumentSender*>(data); }, G_TYPE_NONE, 1,
      JSC_TYPE_VALUE);
  JSCValue* wrapper = jsc_context_evaluate(context, kChannelWrapper, -1);
  JSCValue* channel =
      jsc_value_function_call(wrapper, JSC_TYPE_VALUE, send, G_TYPE_DOUBLE,
                              static_cast<double>(g_settings.max_bytes), G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  // No flags: not writable, not enumerable, not configurable.
  jsc_value_object_define_property_data(global, "ipc", static_cast<JSCValuePropertyFlags>(0),
                                        channel);
  g_object_unref(global);
  g_object_unref(channel);
  g_object_unref(wrapper);
  g_object_unref(send);
  g_object_unref(context);
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  const gchar* name = nullptr;
  guint64 max_bytes = 0;
  if (user_data == nullptr ||
      !g_variant_is_of_type(const_cast<GVariant*>(user_data), G_VARIANT_TYPE("(st)"))) {
    return;  // not started by the shell: offer no channel
  }
  g_variant_get(const_cast<GVariant*>(user_data), "(&st)", &name, &max_bytes);
  g_extension = extension;
  g_settings = {.message_name = name, .max_bytes = max_bytes};
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
