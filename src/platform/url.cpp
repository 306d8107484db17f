#include "platform/url.hpp"

#include <memory>

#include "platform/curl_library.hpp"
#include "platform/plain_url.hpp"

namespace parvane {

Result<std::string> url_scheme(const std::string& url) {
  if (std::optional<std::string> scheme = plain_http_url_scheme(url)) {
    return std::move(*scheme);
  }
  Result<const CurlLibrary*> loaded = curl_library();
  if (!loaded) {
    return loaded.error();
  }
  const CurlLibrary& curl = *loaded.value();
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl.url(), curl.url_cleanup);
  if (const CURLUcode code = curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
      code != CURLUE_OK) {
    return Error("invalid URL `" + url + "`: " + curl.url_strerror(code));
  }
  char* scheme = nullptr;
  if (curl.url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    return Error("invalid URL `" + url + "`: no scheme");
  }
  std::string text(scheme);
  curl.free(scheme);
  return text;
}

}  // namespace parvane
