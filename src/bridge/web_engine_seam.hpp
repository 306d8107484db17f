#pragma once

// The seam between the bridge and a web engine's transport.
//
// A transport (the WebKitGTK module today, a WebView2 backend later) carries plain values and
// nothing else; every rule of the protocol lives in the bridge, and every rule about web views
// in the framework's WebViewHost (framework/web_view_host.hpp), through which the transport
// reaches the bridge's handlers (bridge_web_content.hpp). It does four things:
//
//  1. Command endpoint. For each request on the command scheme ("ipc"), build a BridgeRequest
//     (method, full URL, every header, a reader of the body, the sending window's and web
//     view's labels and its document number) and an HttpResponder whose sink finishes the
//     engine's request with the HttpResponse it is given; then call
//     Bridge::serve_bridge_request. The request's sender is named by its Origin header, which
//     the engine sets and pages cannot forge; never by the web view's current address. The sink
//     may be called later and from any thread: post back to the main loop before touching the
//     engine. A responder the bridge destroys without answering means "finish it as a bare
//     failure": the request carried a wrong invoke key, and the page must learn nothing, while
//     the engine must let go of it.
//  2. Message channel. For each string a document posts, build a BridgeMessage whose sender
//     carries the address of the document that posted it and whether that document is the
//     top-level frame, both as the engine tells them where the sender runs (WebKitGTK: the
//     web-process extension; WebView2: the WebMessageReceived event's Source, and the frame
//     events apart from the top-level one), and call Bridge::handle_bridge_message. What the
//     web view shows when the message arrives says nothing about who sent it: during a
//     redirect it is already the next document's address.
//  3. Script evaluation. Implement PageHost: evaluate a script in the web view with a given
//     label (no result wanted), from any thread, keeping the order of calls per web view; and
//     say whether a web view still exists. Hand it to Bridge::connect_pages once the engine
//     can evaluate scripts.
//  4. Lifecycle. Call Bridge::webview_destroyed with the label when a web view ends, so that its
//     listeners, resources and queued channel data go with it. Count the top-level documents
//     each web view commits, and give the count as the sender's document number.
//
// All four entry points are called on the main thread.
//
// Storage. The engine keeps what pages store (cookies included, persistent ones on disk across
// restarts) in the app data folder, readable by the user alone: WebKitGTK in `webview/` there
// (its persistent cookie storage in SQLite form); WebView2 in its user-data folder, which the
// backend puts under the app data folder so that cookies, localStorage and IndexedDB persist
// there and nowhere else.
//
// The transport also hands pages the invoke key (Bridge::invoke_key) inside the transport
// script, and serves the application origin with appdef::answer_app_origin_request. Plug-ins
// reach the bridge as managed state: in Plugin::initialize, a plug-in adds its handlers with
// app.state<bridge::Bridge>().commands().add(...).

#include <string>
#include <string_view>

#include "appdef/http_response.hpp"
#include "framework/web_content.hpp"

namespace parvane::bridge {

// The framework's plain values, under the names the protocol gives them.
using appdef::HttpResponse;
using framework::HttpHeaders;
using PageSender = framework::PageSender;
using BridgeRequest = framework::WebRequest;
using HttpResponder = framework::WebResponder;
using BridgeMessage = framework::WebMessage;

// The engine's side of script evaluation, implemented by the transport.
class PageHost {
 public:
  virtual ~PageHost() = default;
  // Any thread. Evaluates `script` in the top frame of web view `webview_label`, after every
  // script given earlier for that web view; nothing happens when it no longer exists.
  virtual void eval_in_page(std::string_view webview_label, std::string script) = 0;
  // Main thread.
  virtual bool webview_exists(std::string_view webview_label) const = 0;
};

}  // namespace parvane::bridge
