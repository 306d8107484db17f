/*
 * Takes URLs apart with libcurl's URL parser, reached through the function table from
 * curl_library(). parse_url creates the handle, which ParsedUrl releases, and url_part copies
 * single components out of it for url_scheme and url_origin.
 */
#include "platform/url.hpp"

#include <memory>
#include <optional>

#include "platform/curl_library.hpp"
#include "platform/plain_url.hpp"

namespace parvane {

namespace {

using ParsedUrl = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

Result<ParsedUrl> parse_url(const std::string& url) {
  Result<const CurlLibrary*> loaded = curl_library();
  if (!loaded) {
    return loaded.error();
  }
  const CurlLibrary& curl = *loaded.value();
  ParsedUrl parsed(curl.url(), curl.url_cleanup);
  if (const CURLUcode code = curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
      code != CURLUE_OK) {
    return Error("invalid URL `" + url + "`: " + curl.url_strerror(code));
  }
  return parsed;
}

std::optional<std::string> url_part(const ParsedUrl& parsed, CURLUPart part, unsigned flags) {
  // Relies on parse_url having loaded the library already, as without it there would be no
  // `parsed`.
  const CurlLibrary& curl = *curl_library().value();
  char* text = nullptr;
  if (curl.url_get(parsed.get(), part, &text, flags) != CURLUE_OK) {
    return std::nullopt;
  }
  // libcurl allocated the text, so it is copied and then released with libcurl's own free.
  std::string copy(text);
  curl.free(text);
  return copy;
}

}  // namespace

Result<std::string> url_scheme(const std::string& url) {
  // An answer here returns before parse_url, so a failure to load libcurl cannot affect it.
  if (std::optional<std::string> scheme = plain_http_url_scheme(url)) {
    return std::move(*scheme);
  }
  PARVANE_TRY_ASSIGN(const ParsedUrl parsed, parse_url(url));
  std::optional<std::string> scheme = url_part(parsed, CURLUPART_SCHEME, 0);
  if (!scheme) {
    return Error("invalid URL `" + url + "`: no scheme");
  }
  return std::move(*scheme);
}

Result<std::string> url_origin(const std::string& url) {
  PARVANE_TRY_ASSIGN(const ParsedUrl parsed, parse_url(url));
  const std::optional<std::string> scheme = url_part(parsed, CURLUPART_SCHEME, 0);
  std::optional<std::string> host = url_part(parsed, CURLUPART_HOST, 0);
  const std::optional<std::string> port = url_part(parsed, CURLUPART_PORT, CURLU_DEFAULT_PORT);
  if (!scheme || !host) {
    return Error("invalid URL `" + url + "`: no host");
  }
  for (char& c : *host) {
    c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  }
  return *scheme + "://" + *host + (port ? ":" + *port : "");
}

}  // namespace parvane
