// The web view module's one exported symbol and the state behind it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>

#include "platform/gtk/glib_ref.hpp"
#include "platform/gtk/web_view_module.hpp"
#include "platform/gtk/webview/default_window_icon.hpp"
#include "platform/gtk/webview/shell_window.hpp"
#include "platform/gtk/webview/web_context.hpp"

namespace parvane::platform::gtk {
namespace {

class GtkWebViewModule final : public WebViewModule {
 public:
  Result<void> start_window_system(const RgbaImage& default_icon) override {
    if (!gtk_init_check(nullptr, nullptr)) {
      return Error("failed to initialize GTK: cannot open display");
    }
    return set_default_window_icon(default_icon);
  }

  void start_web_context(const std::filesystem::path& app_data_dir) override {
    if (!web_context_) {
      web_context_ = create_web_context(app_data_dir);
    }
  }

  std::unique_ptr<WebViewWindow> create_window(const WindowOptions& options,
                                               WindowHost& host) override {
    return std::make_unique<ShellWindow>(host, web_context_.get(), options);
  }

 private:
  GObjectRef<WebKitWebContext> web_context_;
};

}  // namespace
}  // namespace parvane::platform::gtk

extern "C" __attribute__((visibility("default"))) parvane::platform::gtk::WebViewModule*
parvane_web_view_module(std::uint32_t version) {
  using namespace parvane::platform::gtk;
  // Checked before the module is constructed, so a caller with another version gets null and
  // creates nothing.
  if (version != kWebViewModuleVersion) {
    return nullptr;
  }
  // Never destroyed: GTK and WebKit cannot be torn down, so the module is never unloaded.
  static GtkWebViewModule* const module = new GtkWebViewModule();
  return module;
}
