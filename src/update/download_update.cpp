#include "update/download_update.hpp"

#include <algorithm>

#include "platform/result.hpp"
#include "update/http_client.hpp"

namespace parvane::update {
namespace {

// Reserving the announced size up front keeps the peak at one copy of the package; the cap
// keeps a lying Content-Length from costing memory before any byte has come.
constexpr std::uint64_t kLargestReservation = std::uint64_t{512} << 20;

}  // namespace

Result<VerifiedPackage> download_update(const PendingUpdate& update, const DownloadOptions& options,
                                        const DownloadEventSink& on_event) {
  HeaderSet headers = update.headers;
  if (options.headers) {
    PARVANE_TRY_ASSIGN(headers, build_header_set(*options.headers));
  }
  if (!headers.contains("Accept")) {
    headers.set("Accept", "application/octet-stream");
  }
  Result<HttpClient> client = HttpClient::build({
      .timeout = options.timeout,
      .proxy = update.proxy,
      .accept_invalid_certs = update.dangerous_accept_invalid_certs,
      .accept_invalid_hostnames = update.dangerous_accept_invalid_hostnames,
      .trusted_ca_file = update.trusted_ca_file,
  });
  if (!client) {
    return client.error();
  }

  std::string buffer;
  std::optional<std::uint64_t> content_length;
  bool started = false;
  Result<HttpResponseHead> head =
      client->get(update.download_url, headers,
                  {.on_head =
                       [&](const HttpResponseHead& h) {
                         content_length = h.content_length;
                         if (content_length) {
                           buffer.reserve(std::min(*content_length, kLargestReservation));
                         }
                         return h.status >= 200 && h.status <= 299;
                       },
                   .on_chunk =
                       [&](std::string_view chunk) {
                         if (!started) {
                           started = true;
                           on_event(DownloadStarted{.content_length = content_length});
                         }
                         on_event(DownloadProgress{.chunk_length = chunk.size()});
                         buffer.append(chunk);
                       }});
  if (!head) {
    return head.error();
  }
  if (head->status < 200 || head->status > 299) {
    return Error("`Download request failed with status: " + status_text(head->status) + "`");
  }
  on_event(DownloadFinished{});
  return VerifiedPackage::verify(std::move(buffer), update.signature, update.pubkey);
}

}  // namespace parvane::update
