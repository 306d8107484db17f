// URLs from the update feed and the settings: the plain-URL recogniser must never accept what
// libcurl refuses, nor name another scheme than libcurl does.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "platform/curl_library.hpp"
#include "platform/plain_url.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);
  const std::optional<std::string> plain = parvane::plain_http_url_scheme(input);
  if (!plain || input.find('\0') != std::string::npos) {
    return 0;
  }
  const parvane::CurlLibrary& curl = *parvane::curl_library().value();
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl.url(), curl.url_cleanup);
  char* scheme = nullptr;
  if (curl.url_set(parsed.get(), CURLUPART_URL, input.c_str(), 0) != CURLUE_OK ||
      curl.url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    std::abort();
  }
  const bool same = *plain == scheme;
  curl.free(scheme);
  if (!same) {
    std::abort();
  }
  return 0;
}
