#pragma once

// The names by which the page scripts and the host find each other. Every one is defined here
// and nowhere else: the host code uses these constants, and the page scripts receive them by
// substitution at build time. Keep one `inline constexpr std::string_view kName = "value";` a
// line, so that the build can read them without a C++ parser.

#include <string_view>

namespace parvane::bridge::names {

// Globals on `window`.
inline constexpr std::string_view kBridgeObject = "__PARVANE_BRIDGE__";
inline constexpr std::string_view kShellFlag = "__PARVANE_SHELL__";
inline constexpr std::string_view kEventPluginObject = "__PARVANE_EVENT_PLUGIN__";
// Fixed names that the web UI's own script library relies on.
inline constexpr std::string_view kListenersFunction =
    "__internal_unstable_listeners_function_id__";
inline constexpr std::string_view kListenersObject = "__internal_unstable_listeners_object_id__";

// Members and methods.
inline constexpr std::string_view kPatternMember = "__pattern";
inline constexpr std::string_view kSerializeMethod = "__PARVANE_TO_IPC__";
inline constexpr std::string_view kInvokeKeyMember = "__invokeKey";
// A message-channel message carries raw bytes here, as Base64, instead of in `payload`.
inline constexpr std::string_view kRawPayloadMember = "__rawPayload";

// Request and response headers of the command endpoint.
inline constexpr std::string_view kCallbackHeader = "Parvane-Callback";
inline constexpr std::string_view kErrorHeader = "Parvane-Error";
inline constexpr std::string_view kInvokeKeyHeader = "Parvane-Invoke-Key";
inline constexpr std::string_view kResponseStatusHeader = "Parvane-Response";
inline constexpr std::string_view kChannelIdHeader = "Parvane-Channel-Id";

// The plug-in that hands out channel data too large to inline, and its one command.
inline constexpr std::string_view kChannelPlugin = "__channel__";
inline constexpr std::string_view kChannelFetchCommand = "plugin:__channel__|fetch";
static_assert(kChannelFetchCommand.substr(7, kChannelPlugin.size()) == kChannelPlugin);
// How a page passes a channel as a command argument: the prefix, then the callback id.
inline constexpr std::string_view kChannelArgumentPrefix = "__CHANNEL__:";

// The largest request body or message text, in bytes, that the shell reads: one limit for both
// transports and for the page scripts, which refuse a larger call before they send it.
inline constexpr std::string_view kMaxMessageBytes = "67108864";

// Window-lifecycle events are named this prefix + "resize", "move", "focus", ...
inline constexpr std::string_view kWindowEventPrefix = "parvane://";
// The attribute that marks an element as a window drag region.
inline constexpr std::string_view kDragRegionAttribute = "data-parvane-drag-region";

}  // namespace parvane::bridge::names
