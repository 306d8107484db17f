#include "update/check_for_update.hpp"

#include <algorithm>
#include <array>

#include "platform/os.hpp"
#include "platform/result.hpp"
#include "platform/url.hpp"
#include "update/feed_document.hpp"
#include "update/http_client.hpp"
#include "update/release_choice.hpp"
#include "update/update_limits.hpp"
#include "update/url_template.hpp"
#include "update/version_order.hpp"

namespace parvane::update {
namespace {

// What one endpoint's answer means for the loop over the endpoints.
struct EndpointOutcome {
  // Being the default, next makes an empty outcome mean: try the following endpoint and remember
  // nothing.
  enum class Kind { next, no_update, feed, failed_check } kind = Kind::next;
  std::optional<Error> remembered;  // kind next: the error to remember, if any
  // Set together with raw_json, for kind feed alone.
  std::optional<FeedDocument> feed;
  std::string raw_json;
  std::optional<Error> check_error;  // kind failed_check
};

// The match is exact, so other spellings such as "x64" or "amd64" are refused.
Result<void> check_arch(const std::string& arch) {
  constexpr std::array<std::string_view, 4> kKnown = {"x86", "x86_64", "arm", "aarch64"};
  if (std::ranges::find(kKnown, arch) == kKnown.end()) {
    return Error(
        "Unsupported application architecture, expected one of `x86`, `x86_64`, `arm` or "
        "`aarch64`.");
  }
  return {};
}

// The path is only tested for a parent folder and then dropped; a failure shows here, before any
// feed is requested.
Result<void> check_executable_folder() {
  std::filesystem::path executable;
  PARVANE_TRY_ASSIGN(executable, os::executable_path());
  if (!executable.has_parent_path()) {
    return Error("Failed to determine updater package extract path.");
  }
  return {};
}

// Sorts one endpoint's answer. A failed request moves on and leaves its error to be remembered.
// The two stages of reading the body differ: text that parse_feed_json refuses ends the whole
// check, while a document that read_feed_document refuses only moves on to the next endpoint.
EndpointOutcome ask_endpoint(const HttpClient& client, const std::string& url,
                             const HeaderSet& headers,
                             const std::vector<std::string>& release_keys_wanted,
                             const std::function<bool()>& cancelled) {
  std::string body;
  const auto too_large = [] {
    return Result<void>(
        Error("the feed is larger than the limit of " + size_text(kLargestFeedBytes)));
  };
  Result<HttpResponseHead> head = client.get(
      url, headers,
      {.on_head =
           [&](const HttpResponseHead& h) {
             // Room for the largest feed up front: pages are only used as they are written,
             // and the body is never copied while it grows.
             body.reserve(h.content_length ? std::min(*h.content_length, kLargestFeedBytes)
                                           : kLargestFeedBytes);
             return h.status >= 200 && h.status <= 299;
           },
       .on_chunk = [&](std::string_view chunk) -> Result<void> {
         // Compared with the room left, because adding the sizes could overflow. The subtraction
         // cannot wrap, as body never grows past the limit. With a limit of 100 and 90 held, 10
         // more bytes fit and 11 do not.
         if (chunk.size() > kLargestFeedBytes - body.size()) {
           // Never held, whatever the server claims or sends: the endpoint fails instead.
           return too_large();
         }
         body.append(chunk);
         return {};
       },
       .cancelled = cancelled});
  if (!head) {
    return {.remembered = head.error()};
  }
  // Leaves no error behind: if every endpoint answers this way, the check ends with the general
  // "Could not fetch" message.
  if (head->status < 200 || head->status > 299) {
    return {};
  }
  // Must come before the parsing: a 204 answer carries no body, and empty text is not JSON, so it
  // would end as a failed check instead of as no update.
  if (head->status == 204) {
    return {.kind = EndpointOutcome::Kind::no_update};
  }
  // Only what the check reads is built, with its strings moved out of the parser (long ones
  // decoded once, straight from the text), and of the platform entries only those it may
  // download: the feed costs its text and those values. The text itself goes to the page as the
  // release's raw JSON.
  Result<JsonDocument> document = parse_feed_json(body, release_keys_wanted);
  if (!document) {
    return {.kind = EndpointOutcome::Kind::failed_check,
            .check_error = Error("error decoding response body for url (" + head->url + ")",
                                 {document.error().message()})};
  }
  Result<FeedDocument> feed = read_feed_document(std::move(document).value());
  if (!feed) {
    return {.remembered = feed.error()};
  }
  return {.kind = EndpointOutcome::Kind::feed,
          .feed = std::move(feed.value()),
          .raw_json = std::move(body)};
}

}  // namespace

Result<std::optional<PendingUpdate>> check_for_update(const UpdaterSettings& settings,
                                                      const UpdaterContext& context,
                                                      const CheckOptions& options,
                                                      const std::function<bool()>& cancelled) {
  HeaderSet page_headers;
  PARVANE_TRY_ASSIGN(page_headers, build_header_set(options.headers));
  if (options.proxy) {
    PARVANE_TRY(url_scheme(*options.proxy));
  }
  if (settings.endpoints.empty()) {
    return Error("Updater does not have any endpoints set.");
  }
  PARVANE_TRY(check_arch(context.platform.arch));
  PARVANE_TRY(check_executable_folder());
  SemVer installed;
  PARVANE_TRY_ASSIGN(installed, parse_semver(context.current_version));

  HeaderSet request_headers = page_headers;
  if (!request_headers.contains("Accept")) {
    request_headers.set("Accept", "application/json");
  }
  const std::string target = options.target.value_or(context.platform.os);
  const TemplateValues template_values{
      .current_version = context.current_version,
      .target = target,
      .arch = context.platform.arch,
      .bundle_type = bundle_type_name(context.platform.installer_kind),
  };

  const std::vector<std::string> candidate_keys = release_keys(options.target, context.platform);
  std::optional<Error> last_error;
  std::optional<FeedDocument> feed;
  std::string raw_json;
  for (const std::string& endpoint : settings.endpoints) {
    const std::string url = fill_url_template(endpoint, template_values);
    PARVANE_TRY(url_scheme(url));
    Result<HttpClient> client = HttpClient::build({
        .timeout = options.timeout,
        .proxy = options.proxy,
        .accept_invalid_certs = settings.dangerous_accept_invalid_certs,
        .accept_invalid_hostnames = settings.dangerous_accept_invalid_hostnames,
        .trusted_ca_file = context.trusted_ca_file,
    });
    if (!client) {
      return client.error();
    }
    EndpointOutcome outcome =
        ask_endpoint(client.value(), url, request_headers, candidate_keys, cancelled);
    if (outcome.kind == EndpointOutcome::Kind::no_update) {
      return std::optional<PendingUpdate>();
    }
    if (outcome.kind == EndpointOutcome::Kind::failed_check) {
      return *outcome.check_error;
    }
    if (outcome.kind == EndpointOutcome::Kind::feed) {
      last_error.reset();
      feed = std::move(outcome.feed);
      raw_json = std::move(outcome.raw_json);
      break;
    }
    if (outcome.remembered) {
      last_error = std::move(outcome.remembered);
    }
  }
  if (last_error) {
    return *last_error;
  }
  if (!feed) {
    return Error("Could not fetch a valid release JSON from the remote");
  }
  if (!is_update(feed->version, installed, options.allow_downgrades)) {
    return std::optional<PendingUpdate>();
  }
  ReleaseFile file;
  PARVANE_TRY_ASSIGN(file, choose_release_file(*feed, options.target, context.platform));
  // The package's transport is held to the endpoints' own rule: over plain http, someone on the
  // way could hold the update back or answer with other bytes.
  if (!settings.dangerous_insecure_transport_protocol) {
    const Result<std::string> scheme = url_scheme(file.url);
    if (!scheme || scheme.value() != "https") {
      return Error("The update package URL must use a secure protocol like `https`.");
    }
  }
  return std::optional<PendingUpdate>(PendingUpdate{
      .app_name = context.app_name,
      .current_version = context.current_version,
      .version = feed->version,
      .date = feed->pub_date,
      .body = std::move(feed->notes),
      .raw_json = std::move(raw_json),
      .download_url = file.url,
      .signature = file.signature,
      .target = target,
      .headers = page_headers,
      .proxy = options.proxy,
      .timeout = std::nullopt,
      .pubkey = settings.pubkey,
      .install_mode = settings.windows.install_mode,
      .installer_args = settings.windows.installer_args,
      .dangerous_accept_invalid_certs = settings.dangerous_accept_invalid_certs,
      .dangerous_accept_invalid_hostnames = settings.dangerous_accept_invalid_hostnames,
      .trusted_ca_file = context.trusted_ca_file,
      .temp_folder = context.temp_folder,
      .process_arguments = context.process_arguments,
  });
}

}  // namespace parvane::update
