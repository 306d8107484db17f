#pragma once

// The updater's HTTP client: one GET at a time, the body streamed to the caller.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/result.hpp"
#include "update/header_set.hpp"

namespace parvane::update {

// Names the updater and its version; servers may log or filter on it.
inline constexpr std::string_view kUpdaterUserAgent = "tessory-shell-updater/1.0.0";
static_assert(kUpdaterUserAgent.size() == 27);

// Without a timeout of the caller's, a transfer that receives nothing for this long fails. Long
// enough for a slow server or link to send its next bytes; short enough that a stalled server
// frees the transfer soon.
inline constexpr std::chrono::seconds kTransferIdleLimit{30};

struct HttpClientOptions {
  std::optional<std::chrono::milliseconds> timeout;  // the whole request, connect to last byte
  std::optional<std::string> proxy;  // for every scheme; none: the system's proxy settings
  bool accept_invalid_certs = false;
  bool accept_invalid_hostnames = false;
  // Replaces the operating system's trust store. Only tests set it, to trust a CA they made.
  std::optional<std::filesystem::path> trusted_ca_file;
};

struct HttpResponseHead {
  long status = 0;
  std::optional<std::uint64_t> content_length;  // absent or unreadable: none
  std::string url;                              // after redirects
};

struct HttpBodySink {
  // Called once with the final response's head, before any body chunk. Returning false ends
  // the transfer without reading the body.
  std::function<bool(const HttpResponseHead&)> on_head;
  // Called for each body chunk as it arrives. An error ends the transfer as a body error whose
  // cause is the error's text.
  std::function<Result<void>(std::string_view)> on_chunk;
  // Asked now and then, at least once a second while the transfer waits: true ends it.
  std::function<bool()> cancelled;
};

class HttpClient {
 public:
  // Fails with "builder error" when the options cannot be applied.
  static Result<HttpClient> build(const HttpClientOptions& options);

  // Sends GET with the headers and streams the answer into `sink`. Follows redirects (301, 302,
  // 303, 307, 308), at most 10, to https only, or to http when `url` itself is http; the headers
  // go only to `url`'s own origin. Errors read "error sending request for url (<url>)", "error
  // following redirect ...", or "request or response body error ..." once the head has arrived
  // (a sink's refusal, a cancellation and a stall among them).
  Result<HttpResponseHead> get(const std::string& url, const HeaderSet& headers,
                               const HttpBodySink& sink) const;

 private:
  explicit HttpClient(HttpClientOptions options) : options_(std::move(options)) {}
  HttpClientOptions options_;
};

// "404 Not Found": the code and the standard reason phrase; servers' own phrases are not used.
std::string status_text(long status);

}  // namespace parvane::update
