/*
 * Feeds static release documents through check_for_update() and looks at which platform entry, or
 * which request path, each installer kind leads to. The fixture's chosen() builds a feed from a
 * list of platform keys, serves it from a loopback HTTPS server and turns the outcome into one
 * string, so a table of cases can compare URLs and error texts alike. A second test reads the kind
 * back from the path the server was asked for, and the last one asks the running build itself.
 */
#include <gtest/gtest.h>

#include "update/update_platform.hpp"
#include "update_test_fixture.hpp"

namespace parvane::update {
namespace {

using testing::HttpTestServer;

class InstallerKindFeed : public UpdateNetworkTest {
 protected:
  // The download URL a copy of `kind` picks from a static feed with entries for `keys`, each
  // entry's URL naming its key; or the check's error text.
  std::string chosen(std::optional<InstallerKind> kind, const std::vector<std::string>& keys) {
    // Starts as an object so that an empty key list still gives an empty `platforms` object, not
    // null.
    nlohmann::json platforms = nlohmann::json::object();
    for (const std::string& key : keys) {
      platforms[key] = {{"url", "https://127.0.0.1:1/" + key}, {"signature", "sig"}};
    }
    const nlohmann::json feed = {{"version", "1.0.1"}, {"platforms", platforms}};
    server.answer("/latest.json", {.body = feed.dump()});
    UpdaterContext context = windows_context();
    context.platform.installer_kind = kind;
    const auto result = check_for_update(settings_for({server.url("/latest.json")}), context, {});
    if (!result.ok()) {
      return result.error().message();
    }
    // An ok result may still hold no update; the marker for that equals no URL.
    return result->has_value() ? (*result)->download_url : "(no update)";
  }

  HttpTestServer server{loopback_certificate()};
};

TEST_F(InstallerKindFeed, ACopyTakesItsOwnKindsEntryFirstThenTheGenericOne) {
  const std::optional<InstallerKind> unknown;
  const std::vector<std::string> all = {"windows-x86_64", "windows-x86_64-msi",
                                        "windows-x86_64-nsis"};
  const std::vector<std::string> generic = {"windows-x86_64"};
  const std::vector<std::string> kinds_only = {"windows-x86_64-nsis", "windows-x86_64-msi"};
  const std::string base = "https://127.0.0.1:1/";
  struct Case {
    std::optional<InstallerKind> kind;
    std::vector<std::string> keys;
    std::string outcome;
  };
  // A known kind looks for its own key, then windows-x86_64. An unknown kind looks for the generic
  // key alone, so it fails on a feed with just the two kinds. One kind does not fall back to the
  // other's entry, as the last case shows.
  const Case cases[] = {
      {InstallerKind::nsis, all, base + "windows-x86_64-nsis"},
      {InstallerKind::msi, all, base + "windows-x86_64-msi"},
      {unknown, all, base + "windows-x86_64"},
      {InstallerKind::nsis, generic, base + "windows-x86_64"},
      {InstallerKind::msi, generic, base + "windows-x86_64"},
      {InstallerKind::msi, kinds_only, base + "windows-x86_64-msi"},
      {unknown, kinds_only,
       "None of the fallback platforms `[\"windows-x86_64\"]` were found in the response "
       "`platforms` object"},
      {InstallerKind::nsis,
       {"windows-x86_64-msi"},
       "None of the fallback platforms `[\"windows-x86_64-nsis\", \"windows-x86_64\"]` were "
       "found in the response `platforms` object"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(chosen(c.kind, c.keys), c.outcome) << bundle_type_name(c.kind);
  }
}

TEST_F(InstallerKindFeed, TheBundleTypeVariableNamesTheKind) {
  const std::pair<std::optional<InstallerKind>, std::string> cases[] = {
      {InstallerKind::nsis, "nsis"}, {InstallerKind::msi, "msi"}, {std::nullopt, "unknown"}};
  for (const auto& [kind, name] : cases) {
    // 204 means no update, so the check succeeds without a feed body and the request path alone
    // shows the name.
    server.answer("/feed/" + name, {.status = 204});
    UpdaterContext context = windows_context();
    context.platform.installer_kind = kind;
    const auto result =
        check_for_update(settings_for({server.url("/feed/{{bundle_type}}")}), context, {});
    ASSERT_TRUE(result.ok()) << result.error().message();
    EXPECT_FALSE(result->has_value());
    // back() on an empty list would be undefined, so the test stops here if nothing was asked.
    ASSERT_FALSE(server.requests().empty());
    EXPECT_EQ(server.requests().back().target, "/feed/" + name);
  }
}

TEST(InstallerKindOfThisBuild, AnUnpackagedBuildHasNone) {
  EXPECT_EQ(current_update_platform().installer_kind, std::nullopt);
  EXPECT_EQ(bundle_type_name(current_update_platform().installer_kind), "unknown");
}

}  // namespace
}  // namespace parvane::update
