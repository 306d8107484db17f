/*
 * Answers page requests for the registered schemes through the shell window that belongs to the
 * requesting web view. Method, address, headers and body are gathered into one value and handed to
 * the window with a responder. The responder may be called later and from another thread; it
 * brings the answer back to the main context, where it becomes a WebKit response. Requests without
 * a window or with an unusable body end at once with an error.
 */
#include "platform/gtk/webview/scheme_transport.hpp"

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "platform/gtk/glib_ref.hpp"
#include "platform/gtk/webview/shell_window.hpp"

namespace parvane::platform::gtk {
namespace {

// Larger bodies are refused before they are read, rather than held whole in the shell.
constexpr std::size_t kMaxRequestBody = std::size_t{64} * 1024 * 1024;

using RequestRef = GObjectRef<WebKitURISchemeRequest>;

HttpHeaders request_headers(WebKitURISchemeRequest* request) {
  HttpHeaders headers;
  SoupMessageHeaders* soup_headers = webkit_uri_scheme_request_get_http_headers(request);
  if (soup_headers == nullptr) {
    return headers;
  }
  soup_message_headers_foreach(
      soup_headers,
      [](const char* name, const char* value, gpointer list) {
        // A header name that occurs twice gives two entries.
        static_cast<HttpHeaders*>(list)->emplace_back(name, value);
      },
      &headers);
  return headers;
}

// The body in one piece; nullopt when it is larger than the limit or cannot be read.
std::optional<std::string> request_body(WebKitURISchemeRequest* request) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  // A request without a body is no failure: it gives an empty string, not nullopt.
  if (stream == nullptr) {
    return body;
  }
  const auto owned = GObjectRef<GInputStream>::adopt(stream);
  char buffer[64 * 1024];
  for (;;) {
    const gssize read = g_input_stream_read(owned.get(), buffer, sizeof buffer, nullptr, nullptr);
    if (read < 0) {
      return std::nullopt;
    }
    if (read == 0) {
      return body;
    }
    // Checked before appending, so the string never passes the limit: with 67108864 bytes held,
    // the end of the stream is still accepted, but one more byte gives nullopt.
    if (body.size() + static_cast<std::size_t>(read) > kMaxRequestBody) {
      return std::nullopt;
    }
    body.append(buffer, static_cast<std::size_t>(read));
  }
}

void finish(WebKitURISchemeRequest* request, HttpResponse response) {
  // On the heap because the bytes may be read after this function has returned: GBytes points into
  // the string without copying it and deletes it with its last reference.
  auto body = std::make_unique<std::string>(std::move(response.body));
  const gsize size = body->size();
  const auto bytes = GRef<GBytes, g_bytes_unref>::adopt(g_bytes_new_with_free_func(
      body->data(), size, [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body.get()));
  // GBytes owns the string from here; left in the unique_ptr as well, it would be deleted twice.
  body.release();
  const auto stream =
      GObjectRef<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  const auto answer = GObjectRef<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(
      answer.get(), static_cast<guint>(response.status),
      soup_status_get_phrase(static_cast<guint>(response.status)));
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // The type goes on the response itself as well as into its headers. The name matches in upper
    // or lower case, and of several the last one wins.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Finishes the request on the main thread, whichever thread answers.
WebResponder responder_for(WebKitURISchemeRequest* request) {
  // Kept alive until answered; a responder dropped unanswered lets it go unfinished.
  auto kept = std::make_shared<RequestRef>(
      RequestRef::adopt(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))));
  return WebResponder([request = std::move(kept)](HttpResponse response) {
    struct Answer {
      std::shared_ptr<RequestRef> request;
      HttpResponse response;
    };
    // Runs at once when the calling thread already owns the main context, otherwise in a later
    // turn of the main loop. The Answer shares the reference to the request, so the responder may
    // be gone by then; the last callback deletes the Answer once it has been used.
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* answer = static_cast<Answer*>(data);
          finish(answer->request->get(), std::move(answer->response));
          return G_SOURCE_REMOVE;
        },
        new Answer{request, std::move(response)},
        [](gpointer data) { delete static_cast<Answer*>(data); });
  });
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  ShellWindow* window = ShellWindow::of(webkit_uri_scheme_request_get_web_view(request));
  if (window == nullptr) {
    const auto error = GRef<GError, g_error_free>::adopt(
        g_error_new_literal(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "no shell window for this page"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  std::optional<std::string> body = request_body(request);
  if (!body) {
    const auto error = GRef<GError, g_error_free>::adopt(g_error_new_literal(
        G_IO_ERROR, G_IO_ERROR_MESSAGE_TOO_LARGE, "request body too large or unreadable"));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  window->scheme_request(
      {
          .method = method != nullptr ? method : "GET",
          .url = webkit_uri_scheme_request_get_uri(request),
          .headers = request_headers(request),
          .body = std::move(*body),
          .sender = {},
      },
      responder_for(request));
}

}  // namespace

// The handler needs no user data, as it finds the window from each request's web view, so one
// registration can serve several windows. Marking a scheme as CORS-enabled lets pages of another
// origin make CORS requests to it.
void register_schemes(WebKitWebContext* context, const std::vector<std::string>& schemes) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string& scheme : schemes) {
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, nullptr,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace parvane::platform::gtk
