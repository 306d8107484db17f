/*
 * Runs one download as a line of steps, each able to end it: settle the headers, build the client,
 * make the writer, transfer, judge the answer, verify. The transfer's callbacks share
 * content_length and refused_size with the code around them. on_head runs first and may stop the
 * body; on_chunk then reports and writes each piece. The answer is judged again afterwards,
 * because a transfer stopped by on_head comes back as a head, not as an error.
 */
#include "update/download_update.hpp"

#include "platform/result.hpp"
#include "update/http_client.hpp"
#include "update/install_update.hpp"

namespace parvane::update {

Result<VerifiedPackage> download_update(const PendingUpdate& update, const DownloadOptions& options,
                                        const DownloadEventSink& on_event,
                                        const std::function<bool()>& cancelled) {
  HeaderSet headers = update.headers;
  // An empty list given here still replaces the update's headers, leaving only the Accept added
  // below.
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
  PARVANE_TRY_ASSIGN(const std::filesystem::path temp_folder, user_temp_folder(update));
  // Made before the request, so that a folder that cannot be made costs no transfer; it goes
  // again with the writer unless the download is verified.
  PARVANE_TRY_ASSIGN(PackageWriter writer,
                     PackageWriter::create(temp_folder, update.app_name, update.version.to_string(),
                                           update.signature, update.pubkey));

  std::optional<std::uint64_t> content_length;
  std::optional<Error> refused_size;
  bool started = false;
  Result<HttpResponseHead> head = client->get(
      update.download_url, headers,
      {.on_head =
           [&](const HttpResponseHead& h) {
             content_length = h.content_length;
             if (h.status < 200 || h.status > 299) {
               return false;
             }
             // A size the package may not have is refused before a byte is written.
             if (h.content_length) {
               if (Result<void> fits = writer.check_announced_size(*h.content_length); !fits) {
                 refused_size = fits.error();
                 return false;
               }
             }
             return true;
           },
       .on_chunk = [&](std::string_view chunk) -> Result<void> {
         // Waiting for the first chunk, rather than the head, keeps a refused answer or an empty
         // body free of a Started event.
         if (!started) {
           started = true;
           on_event(DownloadStarted{.content_length = content_length});
         }
         on_event(DownloadProgress{.chunk_length = chunk.size()});
         return writer.write(chunk);
       },
       .cancelled = cancelled});
  if (!head) {
    return head.error();
  }
  // get() returns a plain head after on_head says no, so without this check a refused size would
  // pass the status test and reach finish().
  if (refused_size) {
    return Error("request or response body error for url (" + head->url + ")",
                 {refused_size->message()});
  }
  if (head->status < 200 || head->status > 299) {
    return Error("`Download request failed with status: " + status_text(head->status) + "`");
  }
  // Sent before the signature is verified, so the call can still fail after Finished.
  on_event(DownloadFinished{});
  return PackageWriter::finish(std::move(writer));
}

}  // namespace parvane::update
