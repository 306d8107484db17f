#include "bridge/injected_scripts.hpp"

#include "bridge/reply.hpp"
#include "bridge/script_sources.hpp"

namespace parvane::bridge {
namespace {

std::string js_value(std::string_view text) {
  return json_text(Json(text));
}

// `function_js` called with the arguments, as a statement.
std::string call(std::string_view function_js, std::string_view arguments = "") {
  return std::string(function_js) + "(" + std::string(arguments) + ");\n";
}

// One function that runs its parts in a fixed order: prototype freezing, the pattern, the
// transport, the core and the event script.
std::string core_bundle(const InjectedScriptSettings& settings) {
  std::string bundle = "(function () {\n";
  if (settings.freeze_prototype) {
    bundle += "Object.freeze(Object.prototype);\n";
  }
  bundle += call(scripts::pattern);
  bundle += call(scripts::transport,
                 js_value(settings.invoke_key.text()) + ", " + js_value(settings.platform.os_name));
  bundle += call(scripts::core, js_value(settings.platform.os_name));
  bundle += call(scripts::event);
  bundle += "})();\n";
  return bundle;
}

}  // namespace

std::vector<std::string> injected_scripts(const InjectedScriptSettings& settings,
                                          std::string_view window_label,
                                          std::string_view webview_label) {
  return {
      std::string(scripts::flag_and_bridge),
      call(scripts::metadata, js_value(window_label) + ", " + js_value(webview_label)),
      core_bundle(settings),
      call(scripts::path_constants, js_value(settings.platform.path_separator) + ", " +
                                        js_value(settings.platform.path_delimiter)),
      call(scripts::event_plugin),
      call(scripts::drag_region),
  };
}

std::string desktop_marker_script() {
  // The file ends in a line feed; the script is its one line.
  std::string_view script = scripts::desktop_marker;
  while (script.ends_with('\n')) {
    script.remove_suffix(1);
  }
  return std::string(script);
}

}  // namespace parvane::bridge
