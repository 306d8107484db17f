#include "framework/gtk/webview/scheme_transport.hpp"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "framework/gtk/glib_ref.hpp"
#include "framework/gtk/webview/module_window.hpp"

namespace parvane::framework::gtk {
namespace {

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
        static_cast<HttpHeaders*>(list)->emplace_back(name, value);
      },
      &headers);
  return headers;
}

// At most `limit` bytes of the body, read only when the handler asks: a request that its
// headers already refuse never costs its body.
BodyRead read_body(WebKitURISchemeRequest* request, std::size_t limit) {
  std::string body;
  GInputStream* stream = webkit_uri_scheme_request_get_http_body(request);
  if (stream == nullptr) {
    return {.bytes = std::move(body), .too_large = false};
  }
  const auto owned = GObjectRef<GInputStream>::adopt(stream);
  // The engine hands bodies over whole, in a stream that can tell its length: one that is too
  // long is refused without a byte of it copied, and one that fits is read into room made once.
  if (G_IS_SEEKABLE(stream) && g_seekable_can_seek(G_SEEKABLE(stream)) &&
      g_seekable_seek(G_SEEKABLE(stream), 0, G_SEEK_END, nullptr, nullptr)) {
    const goffset size = g_seekable_tell(G_SEEKABLE(stream));
    if (!g_seekable_seek(G_SEEKABLE(stream), 0, G_SEEK_SET, nullptr, nullptr)) {
      return {.bytes = std::nullopt, .too_large = false};
    }
    if (size < 0 || static_cast<std::uint64_t>(size) > limit) {
      return {.bytes = std::nullopt, .too_large = size >= 0};
    }
    body.reserve(static_cast<std::size_t>(size));
  }
  char buffer[64 * 1024];
  for (;;) {
    const gssize read = g_input_stream_read(owned.get(), buffer, sizeof buffer, nullptr, nullptr);
    if (read < 0) {
      return {.bytes = std::nullopt, .too_large = false};
    }
    if (read == 0) {
      return {.bytes = std::move(body), .too_large = false};
    }
    if (body.size() + static_cast<std::size_t>(read) > limit) {
      return {.bytes = std::nullopt, .too_large = true};
    }
    body.append(buffer, static_cast<std::size_t>(read));
  }
}

void finish(WebKitURISchemeRequest* request, HttpResponse response) {
  auto body = std::make_unique<std::string>(std::move(response.body));
  const gsize size = body->size();
  const auto bytes = GRef<GBytes, g_bytes_unref>::adopt(g_bytes_new_with_free_func(
      body->data(), size, [](gpointer owned) { delete static_cast<std::string*>(owned); },
      body.get()));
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
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(answer.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(answer.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, answer.get());
}

// Ends a request that nobody answers as a bare failure, the same a page sees for any network
// error: it tells the page nothing, and the engine lets go of the request and its body.
void finish_unanswered(WebKitURISchemeRequest* request) {
  const auto error = GRef<GError, g_error_free>::adopt(
      g_error_new_literal(G_IO_ERROR, G_IO_ERROR_FAILED, "request not answered"));
  webkit_uri_scheme_request_finish_error(request, error.get());
}

// One request on its way to an answer. Whichever thread answers, or drops the responder
// unanswered, the request is finished on the main thread.
class PendingRequest {
 public:
  explicit PendingRequest(WebKitURISchemeRequest* request)
      : request_(RequestRef::adopt(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)))) {}
  PendingRequest(const PendingRequest&) = delete;
  PendingRequest& operator=(const PendingRequest&) = delete;
  ~PendingRequest() {
    if (request_) {
      on_main_thread(std::move(request_), std::nullopt);
    }
  }

  void answer(HttpResponse response) { on_main_thread(std::move(request_), std::move(response)); }

 private:
  struct Answer {
    RequestRef request;
    std::optional<HttpResponse> response;  // none: finish it unanswered
  };
  static void on_main_thread(RequestRef request, std::optional<HttpResponse> response) {
    g_main_context_invoke_full(
        nullptr, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
          auto* answer = static_cast<Answer*>(data);
          if (answer->response) {
            finish(answer->request.get(), std::move(*answer->response));
          } else {
            finish_unanswered(answer->request.get());
          }
          return G_SOURCE_REMOVE;
        },
        new Answer{std::move(request), std::move(response)},
        [](gpointer data) { delete static_cast<Answer*>(data); });
  }
  RequestRef request_;
};

WebResponder responder_for(WebKitURISchemeRequest* request) {
  auto pending = std::make_shared<PendingRequest>(request);
  return WebResponder([pending = std::move(pending)](HttpResponse response) {
    pending->answer(std::move(response));
  });
}

void on_scheme_request(WebKitURISchemeRequest* request, gpointer) {
  ModuleWindow* window = ModuleWindow::of(webkit_uri_scheme_request_get_web_view(request));
  if (window == nullptr) {
    finish(request,
           {.status = 500,
            .headers = {{"Content-Type", "text/plain"}, {"Access-Control-Allow-Origin", "*"}},
            .body = "failed to acquire webview reference"});
    return;
  }
  const char* method = webkit_uri_scheme_request_get_http_method(request);
  // The engine's body stream is for the main thread: read it there, at the latest.
  auto body_source = [kept = std::make_shared<RequestRef>(
                          RequestRef::adopt(WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request))))](
                         std::size_t limit) { return read_body(kept->get(), limit); };
  window->scheme_request(
      {
          .method = method != nullptr ? method : "GET",
          .url = webkit_uri_scheme_request_get_uri(request),
          .headers = request_headers(request),
          .body = {},
          .read_body = body_source,
          .sender = {},
      },
      responder_for(request));
}

}  // namespace

void register_schemes(WebKitWebContext* context, const std::vector<std::string>& schemes) {
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
  for (const std::string& scheme : schemes) {
    webkit_web_context_register_uri_scheme(context, scheme.c_str(), on_scheme_request, nullptr,
                                           nullptr);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());
  }
}

}  // namespace parvane::framework::gtk
