#include "framework/gtk/load_web_view_module.hpp"

#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "platform/os.hpp"

// The module's file name comes from the build, which names it.
#ifndef PARVANE_WEBVIEW_MODULE_FILE
#error "PARVANE_WEBVIEW_MODULE_FILE must name the web view module's file"
#endif

namespace parvane::framework::gtk {
namespace {

Error cannot_load(const std::string& why) {
  return Error("cannot load the web view module: " + why);
}

std::string last_dl_error() {
  const char* text = dlerror();
  return text != nullptr ? text : "unknown error";
}

}  // namespace

Result<WebViewModule*> load_web_view_module() {
  Result<std::filesystem::path> executable = os::executable_path();
  if (!executable) {
    return cannot_load(executable.error().full_text());
  }
  const std::filesystem::path path = executable->parent_path() / PARVANE_WEBVIEW_MODULE_FILE;
  // RTLD_NOW: a module that does not fit the libraries installed fails here, as an error, not
  // later in the middle of a window. RTLD_LOCAL: GTK and WebKit stay out of the global scope.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    return cannot_load(last_dl_error());
  }
  // Never closed: GTK and WebKit cannot be unloaded once they have been initialised.
  void* symbol = dlsym(handle, kWebViewModuleEntryPoint);
  if (symbol == nullptr) {
    return cannot_load(last_dl_error());
  }
  const auto entry_point = reinterpret_cast<WebViewModuleEntryPoint>(symbol);
  WebViewModule* module = entry_point(kWebViewModuleVersion);
  if (module == nullptr) {
    return cannot_load(path.string() + ": built for another version of the shell");
  }
  return module;
}

}  // namespace parvane::framework::gtk
