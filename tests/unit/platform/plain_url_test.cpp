/*
 * Holds the quick check for plain web addresses against libcurl's own parser. curl_scheme asks the
 * loaded library directly and serves as the reference for the addresses that plain_http_url_scheme
 * accepts. Whatever the quick check leaves undecided goes to url_scheme, whose answers for such
 * addresses are tested last. The rule behind it is one-sided: the quick check may pass over a
 * valid URL, but it must not accept one that libcurl refuses or reads differently.
 */
#include "platform/plain_url.hpp"

#include <gtest/gtest.h>

#include <memory>

#include "platform/curl_library.hpp"
#include "platform/url.hpp"

namespace parvane {
namespace {

// libcurl's own answer: the scheme, or nothing when it refuses the URL.
std::optional<std::string> curl_scheme(const std::string& url) {
  Result<const CurlLibrary*> loaded = curl_library();
  EXPECT_TRUE(loaded.ok());
  const CurlLibrary& curl = *loaded.value();
  // Frees the parsed URL on each way out, the early return included. The decltype only names the
  // function's type; the call goes to the pointer from the loaded library.
  const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> parsed(curl.url(), curl.url_cleanup);
  char* scheme = nullptr;
  // The scheme is asked for only once the URL was accepted. With flags of 0 libcurl does not guess
  // a missing scheme, so "latest.json" is refused.
  if (curl.url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
      curl.url_get(parsed.get(), CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
    return std::nullopt;
  }
  // The scheme was allocated by libcurl, so it is copied first and then given back through
  // libcurl's own free.
  std::string text(scheme);
  curl.free(scheme);
  return text;
}

TEST(PlainHttpUrlScheme, AcceptsOnlyWhatLibcurlAcceptsWithTheSameScheme) {
  const char* plain[] = {
      "https://releases.brevimo.example/parvane/desktop/stable/windows-x86_64/feed/latest.json",
      "HTTPS://Example.COM/a",
      "http://127.0.0.1:8080/x",
      "http://localhost:1/",
      "https://a:65535",
      "https://a.b-c.d/p?q=1&r=a/b?c#frag",
      "https://a/b'()*!$&+,;=:@~%20",
      "https://a?x",
      "https://a#f",
  };
  for (const char* url : plain) {
    const std::optional<std::string> scheme = plain_http_url_scheme(url);
    ASSERT_TRUE(scheme.has_value()) << url;
    EXPECT_EQ(scheme, curl_scheme(url)) << url;
  }
}

TEST(PlainHttpUrlScheme, LeavesEverythingElseToLibcurl) {
  // Being listed here does not make a URL invalid: the doubled dot and the braces in a path are
  // accepted by libcurl in the next test. Others are real errors, such as port 65536, one above
  // the largest port, which the plain list covers.
  const char* others[] = {
      "",
      "latest.json",
      "not a url",
      "ftp://a/b",
      "{{target}}://x",
      "https:/a",
      "https:///a",
      "https://a/b c",
      "https://a:65536/",
      "https://a:0/",
      "https://a:080/",
      "https://a:/",
      "https://a..b/",
      "https://.a/",
      "https://a./",
      "https://a_b/",
      "https://user@a/",
      "https://[::1]/",
      "https://a/{{target}}",
      "https://a/\xc3\xa9",
      "https://a/\\b",
  };
  for (const char* url : others) {
    EXPECT_EQ(plain_http_url_scheme(url), std::nullopt) << url;
  }
}

TEST(UrlScheme, GivesLibcurlsVerdictOnWhatIsNotPlain) {
  EXPECT_EQ(url_scheme("https://a..b/").value(), "https");
  EXPECT_EQ(url_scheme("https://a/{{target}}").value(), "https");
  const Result<std::string> spaced = url_scheme("https://a/b c");
  ASSERT_FALSE(spaced.ok());
  // Searching backwards from position 0 can match only at the start, so this checks the prefix;
  // the reason after it is libcurl's wording and is left open.
  EXPECT_EQ(spaced.error().message().rfind("invalid URL `https://a/b c`: ", 0), 0u);
  EXPECT_FALSE(url_scheme("https://a:65536/").ok());
}

}  // namespace
}  // namespace parvane
