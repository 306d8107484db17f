#include "platform/url.hpp"

#include <curl/curl.h>

#include <memory>

namespace parvane {

Result<std::string> url_scheme(const std::string& url) {
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl_url(), &curl_url_cleanup);
  if (const CURLUcode code = curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0);
      code != CURLUE_OK) {
    return Error("invalid URL `" + url + "`: " + curl_url_strerror(code));
  }
  char* scheme = nullptr;
  if (curl_url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    return Error("invalid URL `" + url + "`: no scheme");
  }
  std::string text(scheme);
  curl_free(scheme);
  return text;
}

}  // namespace parvane
