/*
 * Builds the table of command grants and answers whether a call may use a command. The builder
 * expands the plug-in lists into "plugin:<plug-in>|<command>" keys and stores a copy of one grant
 * under each. A lookup filters the grants under a key by the caller's origin and labels, first
 * among the denials and then among the allowances. A key that is not in the table is refused, so a
 * new command stays closed to pages until it is listed here.
 */
#include "appdef/permission_set.hpp"

#include <algorithm>
#include <array>

#include "platform/panic.hpp"

namespace parvane::appdef {
namespace {

// The commands granted to the shell's own pages, grouped by plug-in. Only queries of windows
// and web views are granted, besides the maximise toggle that the drag region uses and the
// developer-tools toggle; commands that move, resize, close or create windows are not.
struct PluginCommands {
  // Both fields view string literals, which live as long as the program, so a returned list never
  // dangles.
  std::string_view plugin;
  std::vector<std::string_view> commands;
};

std::vector<PluginCommands> granted_commands() {
  return {
      {"app",
       {"bundle_type", "identifier", "name", "register_listener", "remove_listener",
        "supports_multiple_windows", "toolkit_version", "version"}},
      {"event", {"emit", "emit_to", "listen", "unlisten"}},
      {"image", {"from_bytes", "from_path", "new", "rgba", "size"}},
      {"menu",
       {"append",
        "create_default",
        "get",
        "insert",
        "is_checked",
        "is_enabled",
        "items",
        "new",
        "popup",
        "prepend",
        "remove",
        "remove_at",
        "set_accelerator",
        "set_as_app_menu",
        "set_as_help_menu_for_nsapp",
        "set_as_window_menu",
        "set_as_windows_menu_for_nsapp",
        "set_checked",
        "set_enabled",
        "set_icon",
        "set_text",
        "text"}},
      {"path",
       {"basename", "dirname", "extname", "is_absolute", "join", "normalize", "resolve",
        "resolve_directory"}},
      {"process", {"exit", "restart"}},
      {"resources", {"close"}},
      {"tray",
       {"get_by_id", "new", "remove_by_id", "set_icon", "set_icon_as_template",
        "set_icon_with_as_template", "set_menu", "set_show_menu_on_left_click", "set_temp_dir_path",
        "set_title", "set_tooltip", "set_visible"}},
      {"updater", {"check", "download", "download_and_install", "install"}},
      {"webview",
       {"get_all_webviews", "internal_toggle_devtools", "webview_position", "webview_size"}},
      {"window",
       {"activity_name",      "available_monitors", "current_monitor", "cursor_position",
        "get_all_windows",    "inner_position",     "inner_size",      "internal_toggle_maximize",
        "is_always_on_top",   "is_closable",        "is_decorated",    "is_enabled",
        "is_focused",         "is_fullscreen",      "is_maximizable",  "is_maximized",
        "is_minimizable",     "is_minimized",       "is_resizable",    "is_visible",
        "monitor_from_point", "outer_position",     "outer_size",      "primary_monitor",
        "scale_factor",       "scene_identifier",   "theme",           "title"}},
  };
}

// The pattern has no wildcard, so it matches the label "main" alone and not, say, "main2". It is a
// constant, so a failure to compile can only be a programming error and stops the program.
CommandGrant local_main_window_grant() {
  Result<GlobPattern> main = GlobPattern::compile("main");
  if (!main) {
    panic("the main window pattern does not compile: " + main.error().message());
  }
  return CommandGrant{.context = {.kind = OriginKind::local}, .windows = {std::move(*main)}};
}

// The kinds must agree before anything else counts. A local grant then needs no URL, while a
// remote grant without a URL pattern serves no page at all.
bool context_serves(const GrantContext& context, const CallOrigin& origin) {
  if (context.kind != origin.kind) {
    return false;
  }
  return context.kind == OriginKind::local ||
         (context.remote_urls && context.remote_urls->matches(origin.page_url));
}

// An empty list matches nothing; it does not stand for "any label".
bool any_matches(const std::vector<GlobPattern>& patterns, std::string_view label) {
  return std::any_of(patterns.begin(), patterns.end(),
                     [&](const GlobPattern& pattern) { return pattern.matches(label); });
}

// One matching label is enough, of the web view or of its window. The shipped grant lists windows
// only, so it covers every web view in the window "main", whatever that view's own label is. A
// grant with both lists empty serves nobody.
bool grant_serves(const CommandGrant& grant, const CallOrigin& origin) {
  return context_serves(grant.context, origin) &&
         (any_matches(grant.webviews, origin.webview_label) ||
          any_matches(grant.windows, origin.window_label));
}

std::vector<CommandGrant> grants_serving(const GrantMap& map, std::string_view key,
                                         const CallOrigin& origin) {
  std::vector<CommandGrant> serving;
  // The map's transparent comparison lets the lookup take a string_view without building a string.
  // An unknown key leaves the result empty, just as a key whose grants all fail to match does.
  if (const auto found = map.find(key); found != map.end()) {
    // The grants are copied, so the result stays valid independently of the set.
    std::copy_if(found->second.begin(), found->second.end(), std::back_inserter(serving),
                 [&](const CommandGrant& grant) { return grant_serves(grant, origin); });
  }
  return serving;
}

}  // namespace

PermissionSet shipped_permission_set() {
  PermissionSet set;
  const CommandGrant grant = local_main_window_grant();
  for (const PluginCommands& group : granted_commands()) {
    for (std::string_view command : group.commands) {
      // The plug-in "window" and the command "theme" give "plugin:window|theme"; callers must look
      // up exactly this form.
      const std::string key = "plugin:" + std::string(group.plugin) + "|" + std::string(command);
      set.allowed[key].push_back(grant);
    }
  }
  // The restart permission reaches the set from two sources; both grants are kept, and the
  // decision is the same as with one.
  set.allowed["plugin:process|restart"].push_back(grant);
  return set;
}

std::optional<std::vector<CommandGrant>> resolve_access(const PermissionSet& set,
                                                        std::string_view key,
                                                        const CallOrigin& origin) {
  // Denials are checked first so that one match overrides every allowance for the key. A denial
  // counts only if it serves this same origin: one for another window does not block the call.
  if (!grants_serving(set.denied, key, origin).empty()) {
    return std::nullopt;
  }
  std::vector<CommandGrant> serving = grants_serving(set.allowed, key, origin);
  // An empty list becomes nullopt, so a caller that gets a value has at least one grant in it.
  if (serving.empty()) {
    return std::nullopt;
  }
  return serving;
}

}  // namespace parvane::appdef
