#pragma once

// The engine seam: what a web engine reports of a web view, as plain values, and the answers it
// carries out. Every backend's engine (WebKitGTK's signals, a WebView2's events, the engine
// double of the Windows tests) turns its own events into these and hands them to the web view's
// WebViewHost (web_view_host.hpp), which decides; together with WebRequest and WebResponder
// (web_content.hpp) for requests on the custom schemes, and NavigationRequest and
// NavigationAnswer (window.hpp) for the window's policy.

#include <string>

#include "framework/web_content.hpp"

namespace parvane::framework {

// A navigation, as the engine reports it before it starts: of the top-level document, or, for an
// engine that tells frames apart only once their loads start, of any frame.
struct NavigationStart {
  std::string url;
  bool is_redirect = false;   // a server's answer sends the load elsewhere
  bool user_gesture = false;  // the user clicked or typed for it
};

// A page asks for another window (target=_blank, window.open).
struct NewWindowRequest {
  std::string url;
  bool user_gesture = false;
};

// A string a document posted, with what the engine said of its source where the document runs:
// never what the web view shows when the message arrives.
struct PostedMessage {
  SharedText text;
  std::string document_url;
  bool top_frame = false;
};

enum class MessageOutcome {
  handed_on,  // the application has it
  too_large,  // longer than the application takes: dropped unread
  unheard,    // the application takes no messages
};

// A download a page offers.
struct DownloadStart {
  std::string url;
};

enum class DownloadAnswer {
  ask_where_to_save,  // nothing is written until the user says where
  cancel,             // nothing is written at all
};

}  // namespace parvane::framework
