/*
 * Checks the two steps that updater settings go through. The reader turns JSON into an
 * UpdaterSettings or an error whose message is compared word for word, and the check then judges
 * the endpoint schemes of a finished struct. Reading alone does not refuse an insecure setup: the
 * scheme rule belongs to the second step, so the tests call that step separately, once on settings
 * that were read and otherwise on a struct filled by hand.
 */
#include "update/updater_settings.hpp"

#include <gtest/gtest.h>

#include "appdef/build_app_definition.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

TEST(UpdaterSettings, TheShippedSettingsPassTheRegistrationCheck) {
  // The section is held by value because the application definition is a temporary that is gone
  // after this statement.
  const Json shipped = appdef::build_app_definition().plugin_settings["updater"];
  Result<UpdaterSettings> settings = read_updater_settings(shipped);
  ASSERT_TRUE(settings.ok()) << settings.error().message();
  EXPECT_EQ(settings->endpoints.size(), 1u);
  EXPECT_EQ(settings->windows.install_mode, InstallMode::passive);
  EXPECT_TRUE(settings->windows.installer_args.empty());
  EXPECT_FALSE(settings->dangerous_insecure_transport_protocol);
  EXPECT_FALSE(settings->dangerous_accept_invalid_certs);
  EXPECT_FALSE(settings->dangerous_accept_invalid_hostnames);
  EXPECT_TRUE(check_updater_settings(settings.value()).ok());
}

TEST(UpdaterSettings, KebabCaseAliasesAndDefaults) {
  // Keys are accepted in kebab case as well as camel case, here mixed within one object. The
  // missing endpoints key reads as an empty list, and the unknown key is passed over instead of
  // failing the read.
  Result<UpdaterSettings> settings = read_updater_settings(Json::parse(R"({
    "pubkey": "k",
    "windows": {"install-mode": "basicUi", "installer-args": ["/D=x"]},
    "dangerous-insecure-transport-protocol": true,
    "dangerous-accept-invalid-certs": true,
    "dangerousAcceptInvalidHostnames": true,
    "unknownKey": 5
  })"));
  ASSERT_TRUE(settings.ok()) << settings.error().message();
  EXPECT_TRUE(settings->endpoints.empty());
  EXPECT_EQ(settings->windows.install_mode, InstallMode::basic_ui);
  EXPECT_EQ(settings->windows.installer_args, std::vector<std::string>{"/D=x"});
  EXPECT_TRUE(settings->dangerous_insecure_transport_protocol);
  EXPECT_TRUE(settings->dangerous_accept_invalid_certs);
  EXPECT_TRUE(settings->dangerous_accept_invalid_hostnames);
}

TEST(UpdaterSettings, RefusesUnreadableSettingsWithTheReadersMessage) {
  // Each pair is a JSON text and the whole message it must give. With both installMode and
  // install-mode present the read fails even though the values agree, since the two spellings fill
  // one field; the message uses the camel case name.
  const std::pair<const char*, const char*> cases[] = {
      {R"({})", "missing field `pubkey`"},
      {R"({"endpoints": ["https://a/latest.json"]})", "missing field `pubkey`"},
      {R"({"pubkey": 5})", "invalid type: integer `5`, expected a string"},
      {R"({"pubkey": "k", "endpoints": "https://a"})",
       "invalid type: string \"https://a\", expected a sequence"},
      {R"({"pubkey": "k", "endpoints": [true]})",
       "invalid type: boolean `true`, expected a string"},
      {R"({"pubkey": "k", "windows": {"installMode": "loud"}})",
       "unknown variant `loud`, expected one of `basicUi`, `quiet`, `passive`"},
      {R"({"pubkey": "k", "windows": {"installMode": "quiet", "install-mode": "quiet"}})",
       "duplicate field `installMode`"},
      {R"({"pubkey": "k", "dangerousAcceptInvalidCerts": "yes"})",
       "invalid type: string \"yes\", expected a boolean"},
      {R"(null)", "invalid type: null, expected struct UpdaterSettings"},
  };
  for (const auto& [json, message] : cases) {
    Result<UpdaterSettings> settings = read_updater_settings(Json::parse(json));
    ASSERT_FALSE(settings.ok()) << json;
    EXPECT_EQ(settings.error().message(), message) << json;
  }
  // Only the start of this message is pinned. Calling rfind with position 0 can match nowhere but
  // at the beginning, so the reason that follows the quoted URL may change freely.
  Result<UpdaterSettings> relative =
      read_updater_settings(Json::parse(R"({"pubkey": "k", "endpoints": ["latest.json"]})"));
  ASSERT_FALSE(relative.ok());
  EXPECT_EQ(relative.error().message().rfind("invalid URL `latest.json`", 0), 0u);
}

TEST(UpdaterSettings, EveryEndpointMustUseHttpsUnlessInsecureTransportIsAllowed) {
  const std::string refusal =
      "The configured updater endpoint must use a secure protocol like `https`.";
  UpdaterSettings settings;
  settings.pubkey = "k";
  // The first endpoint is fine and the second is plain http, so a check that stopped at the first
  // one, or was content with one good one, would fail here.
  settings.endpoints = {"https://a.example/latest.json", "http://b.example/latest.json"};
  Result<void> checked = check_updater_settings(settings);
  ASSERT_FALSE(checked.ok());
  EXPECT_EQ(checked.error().message(), refusal);

  settings.endpoints = {"HTTPS://a.example/latest.json", "ftp://b.example/latest.json"};
  EXPECT_FALSE(check_updater_settings(settings).ok());

  // The same list that was just refused now passes, ftp included: the flag lifts the scheme rule
  // as a whole and does not merely add http.
  settings.dangerous_insecure_transport_protocol = true;
  EXPECT_TRUE(check_updater_settings(settings).ok());
  settings.endpoints.clear();
  // The flag goes back to false before the last check, otherwise the empty list would pass because
  // of the flag and not because it has no endpoint that breaks the rule.
  settings.dangerous_insecure_transport_protocol = false;
  EXPECT_TRUE(check_updater_settings(settings).ok());
}

}  // namespace
}  // namespace parvane::update
