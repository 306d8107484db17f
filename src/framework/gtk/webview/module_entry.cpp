// The web view module's one exported symbol and the state behind it.

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <memory>
#include <optional>

#include "framework/gtk/glib_ref.hpp"
#include "framework/gtk/inherited_scale.hpp"
#include "framework/gtk/web_view_module.hpp"
#include "framework/gtk/webview/default_window_icon.hpp"
#include "framework/gtk/webview/module_window.hpp"
#include "framework/gtk/webview/scale_guard.hpp"
#include "framework/gtk/webview/scheme_transport.hpp"
#include "framework/gtk/webview/spare_web_view.hpp"
#include "framework/gtk/webview/web_context.hpp"
#include "framework/gtk/webview/window_status.hpp"

namespace parvane::framework::gtk {
namespace {

// Sets up GTK, keeps one WebKit context and builds windows around web views made from it. The
// calls build on one another: the window system first, then the web context, then an optional
// spare web view, then windows. A spare prepared ahead goes to the next window; without one, the
// web view is made on the spot.
class GtkWebViewModule final : public WebViewModule {
 public:
  Result<void> start_window_system(const std::vector<RgbaImage>& default_icons) override {
    forget_scale_fixed_by_shell();
    if (!gtk_init_check(nullptr, nullptr)) {
      return Error("failed to initialize GTK: cannot open display");
    }
    ignore_unusable_scale_settings();
    return set_default_window_icons(default_icons);
  }

  void start_web_context(const std::filesystem::path& storage_dir,
                         const std::vector<std::string>& schemes, std::size_t max_message_bytes,
                         const std::optional<EarlyRefusalRules>& early_refusals) override {
    // Only the first call counts: a later one leaves the context as it is and ignores its
    // arguments, so the schemes are registered once.
    if (!web_context_) {
      web_context_ = create_web_context(storage_dir, max_message_bytes, early_refusals);
      register_schemes(web_context_.get(), schemes);
    }
  }

  void prepare_web_view() override {
    if (!spare_) {
      spare_ = prepare_spare_web_view(web_context_.get());
    }
  }

  std::unique_ptr<WebViewWindow> create_window(const WindowOptions& options,
                                               const std::vector<std::string>& scripts,
                                               WindowHost& host) override {
    SpareWebView spare = spare_ ? std::move(*spare_) : new_web_view(web_context_.get());
    // Moving out of an optional leaves it engaged. Without the reset, prepare_web_view would make
    // no new spare and the next window would get the moved-from one.
    spare_.reset();
    return std::make_unique<ModuleWindow>(host, std::move(spare), options, scripts);
  }

  std::vector<Monitor> monitors() const override { return all_monitors(); }
  std::optional<Monitor> primary_monitor() const override { return primary_display_monitor(); }
  std::optional<PhysicalPosition> cursor_position() const override { return pointer_position(); }

 private:
  GObjectRef<WebKitWebContext> web_context_;
  std::optional<SpareWebView> spare_;
};

}  // namespace
}  // namespace parvane::framework::gtk

// Callers share the one object and its state, and must not delete it.
extern "C" __attribute__((visibility("default"))) parvane::framework::gtk::WebViewModule*
parvane_web_view_module(std::uint32_t version) {
  using namespace parvane::framework::gtk;
  // The caller uses the object through virtual functions, so both sides must be built against the
  // same interface; any other version gets null.
  if (version != kWebViewModuleVersion) {
    return nullptr;
  }
  // Never destroyed: GTK and WebKit cannot be torn down, so the module is never unloaded.
  static GtkWebViewModule* const module = new GtkWebViewModule();
  return module;
}
