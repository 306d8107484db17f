#include <gtest/gtest.h>

#include <array>
#include <string>

#include "appdef/app_origin_response.hpp"
#include "appdef/embedded_asset_table.hpp"
#include "appdef/get_embedded_asset.hpp"
#include "platform/os.hpp"

namespace parvane::appdef {
namespace {

constexpr std::string_view kStartPage =
    "<!doctype html>\r\n"
    "<html lang=\"en\">\r\n"
    "  <head>\r\n"
    "    <meta charset=\"UTF-8\" />\r\n"
    "    <meta name=\"viewport\" content=\"width=device-width, initial-scale=1.0\" />\r\n"
    "    <title>Parvane</title>\r\n"
    "  </head>\r\n"
    "  <body>\r\n"
    "    <div style=\"font-family: system-ui, Segoe UI, Arial, sans-serif; padding: 24px;\">\r\n"
    "      Parvane is starting\xE2\x80\xA6\r\n"
    "    </div>\r\n"
    "  </body>\r\n"
    "</html>\r\n";

TEST(EmbeddedAssets, TheShippedTableHoldsOnlyTheStartPageExactlyAsStored) {
  const std::span<const EmbeddedAsset> table = embedded_asset_table();
  ASSERT_EQ(table.size(), 1u);
  EXPECT_EQ(table[0].key, "/index.html");
  EXPECT_EQ(table[0].bytes, kStartPage);
  Result<std::string> on_disk = os::read_file(PARVANE_SOURCE_DIR "/assets/index.html");
  ASSERT_TRUE(on_disk) << on_disk.error().full_text();
  EXPECT_EQ(table[0].bytes, *on_disk);
}

TEST(EmbeddedAssets, EveryRequestOnTheShippedTableGetsTheStartPageAsHtml) {
  const AssetTable table = AssetTable::shipped();
  for (const char* url :
       {"parvane://localhost/", "parvane://localhost", "http://parvane.localhost/", "/", "",
        "parvane://localhost/settings/profile", "parvane://localhost/index.html?x#y",
        "parvane://localhost/app.js", "parvane://localhost/missing%20page%2Fwith%C3%A9",
        "/index.html/", "parvane://localhost/%FF%FE"}) {
    Result<ResolvedAsset> asset = get_embedded_asset(table, url);
    ASSERT_TRUE(asset) << url;
    EXPECT_EQ(asset->bytes, kStartPage) << url;
    EXPECT_EQ(asset->content_type, "text/html") << url;
    EXPECT_EQ(asset->key, "/index.html") << url;
  }
}

TEST(EmbeddedAssets, RequestUrlsBecomeLookupKeys) {
  const std::array<std::pair<std::string_view, std::string_view>, 9> cases{{
      {"parvane://localhost/", "/index.html"},
      {"parvane://localhost", "/index.html"},
      {"parvane://localhost/a/b/", "/a/b"},
      {"parvane://localhost/a%20b?q=1#f", "/a b"},
      {"parvane://localhost/%2Fa", "//a"},
      {"parvane://localhost/caf%C3%A9", "/caf\xC3\xA9"},
      {"parvane://localhost/bad%FF", "/bad\xEF\xBF\xBD"},
      {"/x?y", "/x"},
      {"parvane://localhost/100%", "/100%"},
  }};
  for (const auto& [url, key] : cases) {
    EXPECT_EQ(asset_key_for_request(url), key) << url;
  }
}

TEST(EmbeddedAssets, LookupFallsBackInOrderAndFailsOnlyWithoutAStartPage) {
  constexpr std::array<EmbeddedAsset, 5> assets{{
      {"/about.html", "about"},
      {"/docs/index.html", "docs"},
      {"/index.html", "start"},
      {"/logo", "raw"},
      {"/logo.html", "page"},
  }};
  const AssetTable table(assets);
  const std::array<std::tuple<std::string_view, std::string_view, std::string_view>, 6> cases{{
      {"/about", "/about.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/logo", "/logo", "application/octet-stream"},
      {"/logo.html", "/logo.html", "text/html"},
      {"/nowhere", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
  }};
  for (const auto& [url, key, type] : cases) {
    Result<ResolvedAsset> asset = get_embedded_asset(table, url);
    ASSERT_TRUE(asset) << url;
    EXPECT_EQ(asset->key, key) << url;
    EXPECT_EQ(asset->content_type, type) << url;
  }

  const AssetTable without_start(std::span<const EmbeddedAsset>(assets).first(2));
  Result<ResolvedAsset> missing = get_embedded_asset(without_start, "parvane://localhost/x%20y");
  ASSERT_FALSE(missing);
  EXPECT_EQ(missing.error().message(), "asset not found: x y");
}

TEST(AppOriginResponse, CarriesTypeAndCorsHeaderAndNoPolicy) {
  for (const PlatformDescriptor* platform : {&linux_platform(), &windows_platform()}) {
    const HttpResponse response =
        answer_app_origin_request(AssetTable::shipped(), *platform, "/index.html?x#y");
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, kStartPage);
    EXPECT_EQ(response.header("content-type"), "text/html");
    EXPECT_EQ(response.header("Access-Control-Allow-Origin"), platform->app_origin());
    EXPECT_EQ(response.header("Content-Security-Policy"), std::nullopt);
    EXPECT_EQ(response.headers.size(), 2u);
  }
}

TEST(AppOriginResponse, AFailedLookupIsA500WithTheErrorText) {
  constexpr std::array<EmbeddedAsset, 1> assets{{{"/other.js", "x"}}};
  const HttpResponse response =
      answer_app_origin_request(AssetTable(assets), linux_platform(), "parvane://localhost/gone");
  EXPECT_EQ(response.status, 500);
  EXPECT_EQ(response.body, "asset not found: gone");
  EXPECT_EQ(response.header("Content-Type"), "text/plain");
  EXPECT_EQ(response.header("Access-Control-Allow-Origin"), "parvane://localhost");
}

}  // namespace
}  // namespace parvane::appdef
