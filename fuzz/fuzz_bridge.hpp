#pragma once

// One bridge with the shipped permission set and the built-in commands, shared by the fuzz
// targets that drive whole requests and messages through it. Scripts for pages are discarded.

#include <memory>
#include <string>
#include <string_view>

#include "appdef/permission_set.hpp"
#include "bridge/bridge.hpp"
#include "bridge/plugins/builtin_plugins.hpp"

namespace parvane::bridge::fuzzing {

inline constexpr std::string_view kKey = "0123456789abcdefghij";

class DiscardingPageHost : public PageHost {
 public:
  void eval_in_page(std::string_view, std::string) override {}
  bool webview_exists(std::string_view label) const override { return label == "main"; }
};

inline Bridge& shared_bridge() {
  static Bridge* bridge = [] {
    auto* created = new Bridge(BridgeSettings{.permissions = appdef::shipped_permission_set(),
                                              .platform = appdef::linux_platform(),
                                              .invoke_key = InvokeKey::from_text(std::string(kKey)),
                                              .error_output = [](std::string_view) {}});
    created->connect_pages(std::make_shared<DiscardingPageHost>());
    add_app_commands(*created, {.name = "Parvane", .version = "1.0.0", .identifier = "id"});
    add_event_commands(*created);
    add_resources_commands(*created);
    add_channel_commands(*created);
    add_path_commands(*created, {{"AppData", "/data"}}, "/work");
    return created;
  }();
  return *bridge;
}

inline PageSender main_sender() {
  return {.window_label = "main", .webview_label = "main", .document_url = "parvane://localhost/"};
}

}  // namespace parvane::bridge::fuzzing
