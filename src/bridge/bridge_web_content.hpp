#pragma once

// What the bridge puts on every web view, as the framework's plain handlers: the application
// origin (served from `assets`), the command scheme, the message channel and its size limit, the
// early refusals for web processes, the injected scripts, the refusal log and the end of a web
// view. The framework's WebViewHost calls them; any backend's engine reaches them through it.

#include <memory>

#include "appdef/embedded_asset_table.hpp"
#include "bridge/bridge.hpp"
#include "framework/web_content.hpp"

namespace parvane::bridge {

struct WebContentOptions {
  std::shared_ptr<const appdef::AssetTable> assets;
  // Whether the injected scripts freeze the page's built-in prototypes.
  bool freeze_prototype = false;
};

// `bridge` must outlive the handlers.
framework::WebContentHandlers bridge_web_content(Bridge& bridge, WebContentOptions options);

}  // namespace parvane::bridge
