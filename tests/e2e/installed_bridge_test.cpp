// The shipped situation: the real tessory-shell shows a page of a real node server in window
// "main". That page is a foreign origin, so the bridge refuses it every command of the set.
#include <gtest/gtest.h>

#include "appdef/permission_set.hpp"
#include "bridge/role_names.hpp"
#include "installed_shell.hpp"

namespace parvane::testing {
namespace {

using namespace std::chrono_literals;

class InstalledBridgeTest : public InstalledShellTest {};

TEST_F(InstalledBridgeTest, TheLocalServersPagesAreRefusedEveryGrantedCommand) {
  Json keys = Json::array();
  for (const auto& [key, grants] : appdef::shipped_permission_set().allowed) {
    keys.push_back(key);
  }
  ASSERT_EQ(keys.size(), 98u);
  // A name without the plug-in prefix needs the check too when the page is remote.
  keys.push_back("version");
  install_node();
  install_web_app(source_dir() / "tests" / "e2e" / "fixtures" / "bridge-webapp");
  auto shell =
      start({.extra_env = {{"WEBAPP_INVOKE_KEYS", keys.dump()},
                           {"WEBAPP_BRIDGE_OBJECT", std::string(bridge::names::kBridgeObject)}}});

  const std::optional<Json> invoked = wait_for_report("invoked", 60s);
  ASSERT_TRUE(invoked) << log() << shell_output();
  const Json& results = (*invoked)["results"];
  ASSERT_EQ(results.size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string key = keys[i];
    EXPECT_EQ(results[i], Json::array({key, {{"error", "Command " + key + " not allowed by ACL"}}}))
        << key;
  }
}

}  // namespace
}  // namespace parvane::testing
