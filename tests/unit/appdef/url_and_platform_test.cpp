/*
 * Checks the text handling that commands and origins depend on: percent decoding of command paths,
 * splitting of absolute URLs, and the addresses and separators that each platform shows to pages.
 * All three are pure functions of their input, so the tests are tables of input and expected
 * output.
 */
#include <gtest/gtest.h>

#include <array>

#include "appdef/percent_decoding.hpp"
#include "appdef/platform_descriptor.hpp"
#include "framework/url_parts.hpp"

namespace parvane::appdef {
namespace {

using framework::parse_url;
using framework::UrlParts;

// An incomplete or non-hex escape stays as written, and decoding resumes right after it: "%zz%41"
// gives "%zzA". Decoded bytes that are not valid UTF-8 become the replacement character, as the
// lone "%C3" does.
TEST(PercentDecoding, DecodesValidEscapesAndKeepsTheRest) {
  const std::array<std::pair<std::string_view, std::string_view>, 8> cases{{
      {"plain", "plain"},
      {"plugin%3Aapp%7Cversion", "plugin:app|version"},
      {"%41%4a%4A", "AJJ"},
      {"%", "%"},
      {"%4", "%4"},
      {"%zz%41", "%zzA"},
      {"%C3%A9", "\xC3\xA9"},
      {"%C3", "\xEF\xBF\xBD"},
  }};
  for (const auto& [encoded, decoded] : cases) {
    EXPECT_EQ(percent_decode_lossy(encoded), decoded) << encoded;
  }
}

// Scheme and host come out in lower case while the path keeps its case. User info, query and
// fragment are left out of the parts, an IPv6 host keeps its brackets, and a port is reported even
// when it is the scheme's default.
TEST(UrlParts, SplitsAbsoluteUrls) {
  struct Case {
    std::string_view url;
    std::string_view scheme, host, port, path;
  };
  const std::array<Case, 8> cases{{
      {"http://127.0.0.1:4123", "http", "127.0.0.1", "4123", ""},
      {"HTTP://Parvane.LocalHost/a/b?c#d", "http", "parvane.localhost", "", "/a/b"},
      {"parvane://localhost/index.html", "parvane", "localhost", "", "/index.html"},
      {"https://user:pw@example.com:8443/x", "https", "example.com", "8443", "/x"},
      {"http://[::1]:80/", "http", "[::1]", "80", "/"},
      {"about:blank", "about", "", "", "blank"},
      {"file:///tmp/a", "file", "", "", "/tmp/a"},
      {"ipc://localhost/plugin%3Aapp%7Cname", "ipc", "localhost", "", "/plugin%3Aapp%7Cname"},
  }};
  for (const Case& c : cases) {
    Result<UrlParts> parts = parse_url(c.url);
    ASSERT_TRUE(parts) << c.url << ": " << parts.error().message();
    EXPECT_EQ(parts->scheme, c.scheme) << c.url;
    EXPECT_EQ(parts->host, c.host) << c.url;
    EXPECT_EQ(parts->port, c.port) << c.url;
    EXPECT_EQ(parts->path, c.path) << c.url;
  }
}

TEST(UrlParts, RefusesTextsThatAreNotAbsoluteUrls) {
  for (std::string_view text : {"", "null", "/relative", "1http://x", "http://", "http://a b",
                                "http://x:port", "http://[::1", ":nothing", "http://\x01x"}) {
    EXPECT_FALSE(parse_url(text)) << text;
  }
}

// Windows puts the scheme name into an http host, Linux uses it as the scheme itself. The bases
// end in a slash so that a path can be appended; the application origin has none.
TEST(PlatformDescriptor, PageVisibleValuesPerPlatform) {
  struct Case {
    const PlatformDescriptor& platform;
    std::string_view os_name, separator, delimiter, asset_base, command_base, app_origin;
  };
  const std::array<Case, 2> cases{{
      {windows_platform(), "windows", "\\", ";", "http://asset.localhost/", "http://ipc.localhost/",
       "http://parvane.localhost"},
      {linux_platform(), "linux", "/", ":", "asset://localhost/", "ipc://localhost/",
       "parvane://localhost"},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(c.platform.os_name, c.os_name);
    EXPECT_EQ(c.platform.path_separator, c.separator);
    EXPECT_EQ(c.platform.path_delimiter, c.delimiter);
    EXPECT_EQ(c.platform.custom_scheme_base("asset"), c.asset_base);
    EXPECT_EQ(c.platform.custom_scheme_base(kCommandScheme), c.command_base);
    EXPECT_EQ(c.platform.app_origin(), c.app_origin);
  }
}

}  // namespace
}  // namespace parvane::appdef
