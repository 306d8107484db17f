// The web-process side of the message channel: loaded by WebKit into every web process, it
// gives each document, in every frame, `window.ipc.postMessage`. A message goes to the shell
// with the address of the document whose window received the function and whether that
// document is the top-level one. Both are taken here, in the process that runs the sender,
// when its window is set up: what the web view shows when the message arrives says nothing
// about who sent it (during a redirect it is already the next document's address).
//
// The channel is frozen and not writable, so page script can neither replace it nor put itself
// in front of it; its length check runs before the text is copied out of the page. That check is
// an early, cheap one: the shell's web-view host decides the limit on what arrives.
//
// A call that the shell refuses this document anyway leaves the page without its payload: a
// foreign page's call of many megabytes would otherwise be copied into the shell whole, only to
// be refused by its head. The shell's rule decides it here (framework/early_refusal.hpp), and the
// shell still judges what arrives: the web process can only refuse early, never grant.

#include <webkit2/webkit-web-extension.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "framework/early_refusal.hpp"
#include "framework/gtk/webview/message_channel.hpp"

namespace {

struct ChannelSettings {
  std::string message_name;
  std::uint64_t max_bytes = 0;
  std::optional<parvane::framework::EarlyRefusalRules> early_refusals;
};

WebKitWebExtension* g_extension = nullptr;
ChannelSettings g_settings;

// What the shell needs to judge a document's messages, fixed when its window is set up.
struct DocumentSender {
  guint64 page_id = 0;
  std::string document_url;
  bool top_frame = false;
};

using SharedSender = std::shared_ptr<const DocumentSender>;

void post_to_shell(JSCValue* message, gpointer data) {
  const DocumentSender* sender = static_cast<const SharedSender*>(data)->get();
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

// Whether the shell refuses the command named by `command` to every call of this document.
gboolean refuses(JSCValue* command, gpointer data) {
  const DocumentSender* sender = static_cast<const SharedSender*>(data)->get();
  if (!g_settings.early_refusals || !jsc_value_is_string(command)) {
    return FALSE;
  }
  gchar* name = jsc_value_to_string(command);
  const bool refused = parvane::framework::refused_before_sending(*g_settings.early_refusals,
                                                                  sender->document_url, name);
  g_free(name);
  return refused ? TRUE : FALSE;
}

// Wraps the native functions before any page script runs: the length of a string is read
// without copying it, and console.error, the pattern's exec and JSON.parse are the ones the page
// had before it could patch them.
//
// A call that the shell refuses this document goes as its head alone, the invoke-key member,
// `cmd`, `callback` and `error`, which is all the shell reads of a refused call; the text ends
// there, so that the shell, should it ever grant the call, fails to read the rest instead of
// running it without its payload. A sub-frame's message goes empty: the shell answers none.
constexpr const char* kChannelWrapper = R"js(
(function (send, refuses, topFrame, limit) {
  const consoleError = console.error.bind(console);
  const apply = Reflect.apply;
  const exec = RegExp.prototype.exec;
  const slice = String.prototype.slice;
  const parse = JSON.parse;
  const head = /^\{"[^"\\]*":"[^"\\]*","cmd":("(?:[^"\\]|\\.)*"),"callback":\d+,"error":\d+,/;
  // Room for the key and the longest command name the shell reads.
  const headRoom = 4096;
  function refusedHead(message) {
    const found = apply(exec, head, [apply(slice, message, [0, headRoom])]);
    if (found === null) {
      return undefined;
    }
    try {
      return refuses(parse(found[1])) ? found[0] : undefined;
    } catch (notText) {
      return undefined;
    }
  }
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
      if (!topFrame) {
        send('');
        return;
      }
      const refusedCall = refusedHead(message);
      send(refusedCall === undefined ? message : refusedCall);
    },
    // For the command scheme, which sends a refused call without its body.
    refuses: function refusesCommand(command) {
      return typeof command === 'string' && refuses(command);
    },
  });
})
)js";

JSCValue* native_function(JSCContext* context, GCallback callback, const SharedSender& sender,
                          GType result, GType parameter) {
  return jsc_value_new_function(
      context, nullptr, callback, new SharedSender(sender),
      [](gpointer data) { delete static_cast<SharedSender*>(data); }, result, 1, parameter);
}

void on_window_object_cleared(WebKitScriptWorld* world, WebKitWebPage* page, WebKitFrame* frame,
                              gpointer) {
  JSCContext* context = webkit_frame_get_js_context_for_script_world(frame, world);
  const char* uri = webkit_frame_get_uri(frame);
  const auto sender = std::make_shared<const DocumentSender>(
      DocumentSender{.page_id = webkit_web_page_get_id(page),
                     .document_url = uri != nullptr ? uri : "",
                     .top_frame = webkit_frame_is_main_frame(frame) != FALSE});
  JSCValue* send =
      native_function(context, G_CALLBACK(post_to_shell), sender, G_TYPE_NONE, JSC_TYPE_VALUE);
  JSCValue* refused =
      native_function(context, G_CALLBACK(refuses), sender, G_TYPE_BOOLEAN, JSC_TYPE_VALUE);
  JSCValue* wrapper = jsc_context_evaluate(context, kChannelWrapper, -1);
  JSCValue* channel =
      jsc_value_function_call(wrapper, JSC_TYPE_VALUE, send, JSC_TYPE_VALUE, refused,
                              G_TYPE_BOOLEAN, sender->top_frame ? TRUE : FALSE, G_TYPE_DOUBLE,
                              static_cast<double>(g_settings.max_bytes), G_TYPE_NONE);
  JSCValue* global = jsc_context_get_global_object(context);
  // No flags: not writable, not enumerable, not configurable.
  jsc_value_object_define_property_data(global, "ipc", static_cast<JSCValuePropertyFlags>(0),
                                        channel);
  g_object_unref(global);
  g_object_unref(channel);
  g_object_unref(wrapper);
  g_object_unref(refused);
  g_object_unref(send);
  g_object_unref(context);
}

std::vector<std::string> strings_of(GVariantIter* array) {
  std::vector<std::string> strings;
  const gchar* text = nullptr;
  while (g_variant_iter_next(array, "&s", &text)) {
    strings.emplace_back(text);
  }
  return strings;
}

}  // namespace

extern "C" G_MODULE_EXPORT void webkit_web_extension_initialize_with_user_data(
    WebKitWebExtension* extension, const GVariant* user_data) {
  auto* settings = const_cast<GVariant*>(user_data);
  if (settings == nullptr ||
      !g_variant_is_of_type(settings,
                            G_VARIANT_TYPE(parvane::framework::gtk::kChannelSettingsType))) {
    return;  // not started by the shell: offer no channel
  }
  const gchar* name = nullptr;
  guint64 max_bytes = 0;
  gboolean refuses_early = FALSE;
  const gchar* origin_scheme = nullptr;
  GVariantIter* schemes = nullptr;
  gboolean localhost_hosts = FALSE;
  GVariantIter* open_to_remote = nullptr;
  g_variant_get(settings, "(&stb&sasbas)", &name, &max_bytes, &refuses_early, &origin_scheme,
                &schemes, &localhost_hosts, &open_to_remote);
  g_extension = extension;
  g_settings = {.message_name = name, .max_bytes = max_bytes, .early_refusals = std::nullopt};
  if (refuses_early) {
    parvane::framework::EarlyRefusalRules rules{
        .app_origin = {.origin_scheme = origin_scheme,
                       .schemes = strings_of(schemes),
                       .as_localhost_hosts = localhost_hosts != FALSE},
        .open_to_remote = strings_of(open_to_remote)};
    g_settings.early_refusals = std::move(rules);
  }
  g_variant_iter_free(schemes);
  g_variant_iter_free(open_to_remote);
  g_signal_connect(webkit_script_world_get_default(), "window-object-cleared",
                   G_CALLBACK(on_window_object_cleared), nullptr);
}
