#include "platform/gtk/webview/web_context.hpp"

namespace parvane::platform::gtk {

GObjectRef<WebKitWebContext> create_web_context(const std::filesystem::path& app_data_dir) {
  const std::filesystem::path root = app_data_dir / "webview";
  // Cookies, storage and caches are the user's alone, as the data folder around them is.
  // WebKit would create them with the process's umask.
  for (const char* part : {"data", "cache"}) {
    g_mkdir_with_parents((root / part).c_str(), 0700);
  }
  // The default context keeps its caches under ~/.cache/<program name>, shared by anything of
  // that name, and was seen serving a stale page after the page changed on disk.
  const auto data_manager = GObjectRef<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", (root / "data").c_str(),
                                      "base-cache-directory", (root / "cache").c_str(), nullptr));
  auto context = GObjectRef<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // Web content runs confined, away from the user's files. WebKit accepts this only before
  // the context starts its first web process.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  return context;
}

}  // namespace parvane::platform::gtk
