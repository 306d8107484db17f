#include "framework/gtk/webview/spare_web_view.hpp"

namespace parvane::framework::gtk {

SpareWebView new_web_view(WebKitWebContext* context) {
  auto manager = GObjectRef<WebKitUserContentManager>::adopt(webkit_user_content_manager_new());
  WebKitWebView* web_view =
      WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                   "user-content-manager", manager.get(), nullptr));
  // A new widget's reference is floating until a container takes it: take it ourselves.
  return {GObjectRef<WebKitWebView>::adopt(WEBKIT_WEB_VIEW(g_object_ref_sink(web_view))),
          std::move(manager)};
}

SpareWebView prepare_spare_web_view(WebKitWebContext* context) {
  SpareWebView spare = new_web_view(context);
  webkit_web_view_load_uri(spare.web_view.get(), "about:blank");
  // The network process starts for its first request; a name lookup is the cheapest one.
  webkit_web_context_prefetch_dns(context, "localhost");
  return spare;
}

}  // namespace parvane::framework::gtk
