#include "framework/gtk/webview/web_context.hpp"

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include "framework/gtk/webview/download_consent.hpp"
#include "framework/gtk/webview/message_channel.hpp"

#ifndef PARVANE_WEB_EXTENSION_DIR
#error "PARVANE_WEB_EXTENSION_DIR must name the web-process extension's folder"
#endif

namespace parvane::framework::gtk {
namespace {

// The extension's folder sits beside this module, wherever the module was loaded from.
std::filesystem::path web_extension_dir() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&create_web_context), &info) == 0 ||
      info.dli_fname == nullptr) {
    return {};
  }
  return std::filesystem::path(info.dli_fname).parent_path() / PARVANE_WEB_EXTENSION_DIR;
}

GObjectRef<WebKitWebsiteDataManager> data_manager_in(const std::filesystem::path& root) {
  if (root.empty()) {
    // Nowhere to keep anything: the page is still shown. The sandbox must not be given folders
    // that are not there, or the web process cannot start at all.
    return GObjectRef<WebKitWebsiteDataManager>::adopt(webkit_website_data_manager_new_ephemeral());
  }
  // The default context keeps its caches under ~/.cache/<program name>, shared by anything of
  // that name, and was seen serving a stale page after the page changed on disk.
  auto data_manager = GObjectRef<WebKitWebsiteDataManager>::adopt(
      webkit_website_data_manager_new("base-data-directory", (root / "data").c_str(),
                                      "base-cache-directory", (root / "cache").c_str(), nullptr));
  // Without it, cookies live in memory only and every start logs the user out. Set here, once, as
  // the session is made: the network process opens the file when it first needs a cookie. The
  // file is made owner-only first: the engine would create it with the process's umask.
  const std::filesystem::path cookies = root / "data" / "cookies.sqlite";
  if (const int fd = ::open(cookies.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
      fd >= 0) {
    ::close(fd);
  }
  webkit_cookie_manager_set_persistent_storage(
      webkit_website_data_manager_get_cookie_manager(data_manager.get()), cookies.c_str(),
      WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
  return data_manager;
}

// What the extension reads at its start, in the form it checks (kChannelSettingsType).
GVariant* string_array(const std::vector<std::string>& texts) {
  GVariantBuilder array;
  g_variant_builder_init(&array, G_VARIANT_TYPE_STRING_ARRAY);
  for (const std::string& text : texts) {
    g_variant_builder_add(&array, "s", text.c_str());
  }
  return g_variant_builder_end(&array);
}

// What the extension reads at its start, in the form it checks (kChannelSettingsType).
GVariant* channel_settings(std::size_t max_message_bytes,
                           const std::optional<EarlyRefusalRules>& early_refusals) {
  const EarlyRefusalRules none;
  const EarlyRefusalRules& rules = early_refusals ? *early_refusals : none;
  // kChannelSettingsType, with its arrays given as values.
  return g_variant_new(
      "(stbs@asb@as)", kChannelMessageName, static_cast<guint64>(max_message_bytes),
      early_refusals.has_value() ? TRUE : FALSE, rules.app_origin.origin_scheme.c_str(),
      string_array(rules.app_origin.schemes), rules.app_origin.as_localhost_hosts ? TRUE : FALSE,
      string_array(rules.open_to_remote));
}

}  // namespace

GObjectRef<WebKitWebContext> create_web_context(
    const std::filesystem::path& storage_dir, std::size_t max_message_bytes,
    const std::optional<EarlyRefusalRules>& early_refusals) {
  const GObjectRef<WebKitWebsiteDataManager> data_manager = data_manager_in(storage_dir);
  auto context = GObjectRef<WebKitWebContext>::adopt(
      webkit_web_context_new_with_website_data_manager(data_manager.get()));
  // Web content runs confined, away from the user's files. WebKit accepts this, and the
  // extension, only before the context starts its first web process.
  webkit_web_context_set_sandbox_enabled(context.get(), TRUE);
  webkit_web_context_set_web_extensions_directory(context.get(), web_extension_dir().c_str());
  webkit_web_context_set_web_extensions_initialization_user_data(
      context.get(), channel_settings(max_message_bytes, early_refusals));
  ask_before_downloads(context.get());
  return context;
}

}  // namespace parvane::framework::gtk
