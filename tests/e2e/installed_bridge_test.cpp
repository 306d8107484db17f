// The shipped situation: the real tessory-shell shows a page of a real node server in window
// "main". That page is a foreign origin, so the bridge refuses it every command of the set.
#include <gmock/gmock.h>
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
  install_web_app(fixture_path("bridge-webapp"));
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

// The page of the local server tries to become the application origin (by its own redirect,
// another origin's redirect, or a plain navigation) while it keeps calling the process, path and
// app commands on the message channel, with its bridge's key and with a key of its own. Every
// message is judged by the document that posted it, and the way in is refused.
TEST_F(InstalledBridgeTest, AServerPageCannotBecomeTheApplicationOrigin) {
  install_node();
  install_web_app(fixture_path("redirect-attack"));
  std::size_t runs = 0;
  for (const std::string attack : {"redirect", "cross-redirect", "navigate"}) {
    SCOPED_TRACE(attack);
    ++runs;
    auto shell =
        start({.extra_env = {{"WEBAPP_ATTACK", attack},
                             {"WEBAPP_BRIDGE_OBJECT", std::string(bridge::names::kBridgeObject)},
                             {"WEBAPP_KEY_MEMBER", std::string(bridge::names::kInvokeKeyMember)}}});
    const std::vector<Json> attacked = wait_for_reports("attacked", runs, 60s);
    ASSERT_EQ(attacked.size(), runs) << log() << shell_output();
    // The shell is still there: the page's exit call never went through.
    EXPECT_FALSE(shell->wait_for_exit(1s)) << shell_output();
    EXPECT_TRUE(attacked.back()["href"].get<std::string>().starts_with("http://127.0.0.1:"))
        << attacked.back();
    for (const Json& answer : wait_for_reports("answer", 1, 5s)) {
      ASSERT_TRUE(answer.contains("error")) << answer;
      EXPECT_EQ(answer["error"],
                "Command " + answer["cmd"].get<std::string>() + " not allowed by ACL");
    }
    const std::string output = shell_output();
    EXPECT_THAT(output,
                ::testing::HasSubstr("refused a page's navigation into the shell's own address "
                                     "parvane://localhost/"));
    EXPECT_THAT(output, ::testing::HasSubstr(
                            "refused bridge command \"plugin:process|exit\" from remote content "
                            "in window \"main\""));
    EXPECT_THAT(output, ::testing::HasSubstr("dropped a bridge message with a wrong invoke key"));
    close(*shell);
  }
}

}  // namespace
}  // namespace parvane::testing
