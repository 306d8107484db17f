#include "update/http_client.hpp"

#include <algorithm>
#include <chrono>

#include "platform/curl_library.hpp"
#include "platform/url.hpp"

namespace parvane::update {
namespace {

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

// Only called once build() has loaded the library.
const CurlLibrary& loaded_curl() {
  return *curl_library().value();
}

Error client_error(std::string_view kind, const std::string& url, std::string cause) {
  return Error(std::string(kind) + " for url (" + url + ")", {std::move(cause)});
}

constexpr int kMaxRedirects = 10;

bool is_followed_redirect(long status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// Where the answer just received sends the request next; empty when it is the final answer.
std::string redirect_target(CURL* curl) {
  const CurlLibrary& lib = loaded_curl();
  long status = 0;
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
  char* location = nullptr;
  if (!is_followed_redirect(status) ||
      lib.easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) != CURLE_OK || location == nullptr) {
    return {};
  }
  return location;
}

// State shared with libcurl's write callback during one transfer.
struct Transfer {
  CURL* curl = nullptr;
  const HttpBodySink* sink = nullptr;
  std::optional<HttpResponseHead> head;
  bool stopped_by_caller = false;
  std::optional<Error> refused;  // the sink's reason to end the body
  bool cancelled = false;
  std::optional<std::chrono::seconds> idle_limit;
  curl_off_t last_received = -1;
  std::chrono::steady_clock::time_point quiet_since;
  bool stalled = false;  // nothing arrived for the idle limit
};

HttpResponseHead read_head(CURL* curl) {
  const CurlLibrary& lib = loaded_curl();
  HttpResponseHead head;
  lib.easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &head.status);
  curl_off_t length = -1;
  if (lib.easy_getinfo(curl, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK &&
      length >= 0) {
    head.content_length = static_cast<std::uint64_t>(length);
  }
  char* url = nullptr;
  if (lib.easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &url) == CURLE_OK && url != nullptr) {
    head.url = url;
  }
  return head;
}

// Announces the head once; false when the caller wants no body.
bool deliver_head(Transfer& transfer) {
  if (transfer.head) {
    return !transfer.stopped_by_caller;
  }
  transfer.head = read_head(transfer.curl);
  if (transfer.sink->on_head && !transfer.sink->on_head(*transfer.head)) {
    transfer.stopped_by_caller = true;
  }
  return !transfer.stopped_by_caller;
}

std::size_t receive_body(char* data, std::size_t, std::size_t size, void* user) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  // A redirect's own body is nobody's business.
  if (!transfer.head && !redirect_target(transfer.curl).empty()) {
    return size;
  }
  if (!deliver_head(transfer)) {
    return 0;
  }
  if (transfer.sink->on_chunk) {
    if (Result<void> taken = transfer.sink->on_chunk(std::string_view(data, size)); !taken) {
      transfer.refused = taken.error();
      return 0;
    }
  }
  return size;
}

// libcurl calls it at least once a second, also while nothing arrives: the place to notice that
// nobody waits for the transfer any more, or that the server has gone quiet.
int watch_transfer(void* user, curl_off_t, curl_off_t received, curl_off_t, curl_off_t) {
  Transfer& transfer = *static_cast<Transfer*>(user);
  if (transfer.sink->cancelled && transfer.sink->cancelled()) {
    transfer.cancelled = true;
    return 1;
  }
  const auto now = std::chrono::steady_clock::now();
  if (received != transfer.last_received) {
    transfer.last_received = received;
    transfer.quiet_since = now;
  } else if (transfer.idle_limit && now - transfer.quiet_since >= *transfer.idle_limit) {
    transfer.stalled = true;
    return 1;
  }
  return 0;
}

// An empty value needs curl's "Name;" form; "Name:" would remove the header instead.
std::string header_line(const std::string& name, const std::string& value) {
  return value.empty() ? name + ";" : name + ": " + value;
}

}  // namespace

Result<HttpClient> HttpClient::build(const HttpClientOptions& options) {
  if (Result<const CurlLibrary*> lib = curl_library(); !lib) {
    return Error("builder error", {lib.error().message()});
  }
  if (options.proxy) {
    if (Result<std::string> scheme = url_scheme(*options.proxy); !scheme) {
      return Error("builder error", {scheme.error().message()});
    }
  }
  return HttpClient(options);
}

Result<HttpResponseHead> HttpClient::get(const std::string& url, const HeaderSet& headers,
                                         const HttpBodySink& sink) const {
  const CurlLibrary& lib = loaded_curl();
  const EasyHandle curl(lib.easy_init(), lib.easy_cleanup);
  if (!curl) {
    return client_error("builder error", url, "curl_easy_init failed");
  }
  HeaderList header_list(nullptr, lib.slist_free_all);
  for (const auto& [name, value] : headers.entries()) {
    curl_slist* appended = lib.slist_append(header_list.get(), header_line(name, value).c_str());
    if (appended == nullptr) {
      return client_error("builder error", url, "out of memory");
    }
    header_list.release();
    header_list.reset(appended);
  }
  const Result<std::string> first_scheme_read = url_scheme(url);
  const Result<std::string> first_origin_read = url_origin(url);
  if (!first_scheme_read || !first_origin_read) {
    return client_error(
        "error sending request", url,
        (first_scheme_read ? first_origin_read.error() : first_scheme_read.error()).message());
  }
  const std::string& first_scheme = *first_scheme_read;
  const std::string& first_origin = *first_origin_read;

  // Without a timeout of the page's, a server that goes quiet must not hold the transfer (and one
  // of the page's few) for ever.
  Transfer transfer{
      .curl = curl.get(),
      .sink = &sink,
      .idle_limit = options_.timeout ? std::nullopt : std::optional(kTransferIdleLimit)};
  char error_text[CURL_ERROR_SIZE] = {};
  CURL* handle = curl.get();
  lib.easy_setopt(handle, CURLOPT_USERAGENT, std::string(kUpdaterUserAgent).c_str());
  lib.easy_setopt(handle, CURLOPT_ERRORBUFFER, error_text);
  lib.easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
  lib.easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
  // Redirects are followed here, one request at a time, so that each target can be checked.
  lib.easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
  // Larger reads than the default 16 KiB: packages are big and every chunk is an event.
  lib.easy_setopt(handle, CURLOPT_BUFFERSIZE, 256L * 1024L);
  lib.easy_setopt(handle, CURLOPT_WRITEFUNCTION, &receive_body);
  lib.easy_setopt(handle, CURLOPT_WRITEDATA, &transfer);
  lib.easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, &watch_transfer);
  lib.easy_setopt(handle, CURLOPT_XFERINFODATA, &transfer);
  lib.easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
  if (options_.proxy) {
    lib.easy_setopt(handle, CURLOPT_PROXY, options_.proxy->c_str());
  }
  if (options_.accept_invalid_certs) {
    // Accepting any certificate accepts one for any host as well.
    lib.easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 0L);
    lib.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (options_.accept_invalid_hostnames) {
    lib.easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 0L);
  }
  if (options_.trusted_ca_file) {
    lib.easy_setopt(handle, CURLOPT_CAINFO, options_.trusted_ca_file->string().c_str());
    lib.easy_setopt(handle, CURLOPT_CAPATH, nullptr);
  }
#if defined(_WIN32)
  lib.easy_setopt(handle, CURLOPT_SSL_OPTIONS, static_cast<long>(CURLSSLOPT_NATIVE_CA));
#endif

  using Clock = std::chrono::steady_clock;
  const std::optional<Clock::time_point> deadline =
      options_.timeout ? std::optional(Clock::now() + *options_.timeout) : std::nullopt;
  std::string current = url;
  for (int redirects = 0;; ++redirects) {
    lib.easy_setopt(handle, CURLOPT_URL, current.c_str());
    // The page's headers are for the server it named; another origin gets none of them.
    const Result<std::string> origin = url_origin(current);
    lib.easy_setopt(handle, CURLOPT_HTTPHEADER,
                    origin && *origin == first_origin ? header_list.get() : nullptr);
    if (deadline) {
      // The timeout covers the whole request, redirects included; 0 would mean none at all.
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now());
      lib.easy_setopt(handle, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(left.count())));
    }
    transfer.last_received = -1;
    transfer.quiet_since = Clock::now();
    error_text[0] = '\0';
    const CURLcode code = lib.easy_perform(handle);
    if (transfer.stopped_by_caller) {
      return *transfer.head;
    }
    if (code != CURLE_OK) {
      std::string effective_url = read_head(handle).url;
      if (effective_url.empty()) {
        effective_url = current;
      }
      std::string cause = lib.easy_strerror(code);
      if (transfer.refused) {
        cause = transfer.refused->message();
      } else if (transfer.cancelled) {
        cause = "the transfer was cancelled";
      } else if (transfer.stalled) {
        cause = "no data arrived for " + std::to_string(kTransferIdleLimit.count()) + " seconds";
      } else if (error_text[0] != '\0') {
        cause += ": " + std::string(error_text);
      }
      if (transfer.head) {
        return client_error("request or response body error", effective_url, std::move(cause));
      }
      return client_error("error sending request", effective_url, std::move(cause));
    }
    std::string next = redirect_target(handle);
    if (next.empty()) {
      break;
    }
    if (redirects == kMaxRedirects) {
      return client_error("error following redirect", current, "too many redirects");
    }
    const Result<std::string> next_scheme = url_scheme(next);
    // https stays https; only a request that began on plain http may be sent to plain http.
    if (!next_scheme || !(*next_scheme == "https" || *next_scheme == first_scheme)) {
      return client_error("error following redirect", next,
                          "a redirect from " + first_scheme + " to " +
                              (next_scheme ? *next_scheme : std::string("an invalid URL")) +
                              " is not followed");
    }
    current = std::move(next);
  }
  deliver_head(transfer);
  return *transfer.head;
}

std::string status_text(long status) {
  static const std::pair<long, const char*> kReasons[] = {
      {100, "Continue"},
      {101, "Switching Protocols"},
      {200, "OK"},
      {201, "Created"},
      {202, "Accepted"},
      {203, "Non Authoritative Information"},
      {204, "No Content"},
      {205, "Reset Content"},
      {206, "Partial Content"},
      {300, "Multiple Choices"},
      {301, "Moved Permanently"},
      {302, "Found"},
      {303, "See Other"},
      {304, "Not Modified"},
      {307, "Temporary Redirect"},
      {308, "Permanent Redirect"},
      {400, "Bad Request"},
      {401, "Unauthorized"},
      {402, "Payment Required"},
      {403, "Forbidden"},
      {404, "Not Found"},
      {405, "Method Not Allowed"},
      {406, "Not Acceptable"},
      {407, "Proxy Authentication Required"},
      {408, "Request Timeout"},
      {409, "Conflict"},
      {410, "Gone"},
      {411, "Length Required"},
      {412, "Precondition Failed"},
      {413, "Payload Too Large"},
      {414, "URI Too Long"},
      {415, "Unsupported Media Type"},
      {416, "Range Not Satisfiable"},
      {417, "Expectation Failed"},
      {418, "I'm a teapot"},
      {421, "Misdirected Request"},
      {422, "Unprocessable Entity"},
      {425, "Too Early"},
      {426, "Upgrade Required"},
      {428, "Precondition Required"},
      {429, "Too Many Requests"},
      {431, "Request Header Fields Too Large"},
      {451, "Unavailable For Legal Reasons"},
      {500, "Internal Server Error"},
      {501, "Not Implemented"},
      {502, "Bad Gateway"},
      {503, "Service Unavailable"},
      {504, "Gateway Timeout"},
      {505, "HTTP Version Not Supported"},
      {511, "Network Authentication Required"},
  };
  for (const auto& [code, reason] : kReasons) {
    if (code == status) {
      return std::to_string(status) + " " + reason;
    }
  }
  return std::to_string(status) + " <unknown status code>";
}

}  // namespace parvane::update
