#include "appdef/early_refusal.hpp"

#include <gtest/gtest.h>

#include "appdef/authorize_invocation.hpp"
#include "appdef/classify_origin.hpp"

namespace parvane::appdef {
namespace {

using framework::refused_before_sending;

constexpr std::string_view kFetch = "plugin:__channel__|fetch";

PermissionSet with_remote_grant(std::string key, std::string urls) {
  PermissionSet set = shipped_permission_set();
  // Member by member: GCC 12 at -O3 takes the aggregate's moved optional for uninitialised.
  CommandGrant grant;
  grant.context.kind = OriginKind::remote;
  grant.context.remote_urls = *GlobPattern::compile(urls);
  grant.windows.push_back(*GlobPattern::compile("*"));
  set.allowed[key].push_back(std::move(grant));
  return set;
}

TEST(EarlyRefusal, TheShippedSetOpensNothingButTheChannelFetchToForeignPages) {
  for (const PlatformDescriptor* platform : {&linux_platform(), &windows_platform()}) {
    const framework::EarlyRefusalRules rules =
        early_refusal_rules(shipped_permission_set(), *platform, kFetch);
    EXPECT_EQ(rules.open_to_remote, std::vector<std::string>{std::string(kFetch)});
    EXPECT_EQ(rules.app_origin.as_localhost_hosts, platform->custom_schemes_as_localhost_hosts);
  }
}

TEST(EarlyRefusal, ACommandWithAGrantForRemoteContentStaysOpen) {
  const framework::EarlyRefusalRules rules = early_refusal_rules(
      with_remote_grant("plugin:app|version", "https://example.com/*"), linux_platform(), kFetch);
  EXPECT_EQ(rules.open_to_remote,
            (std::vector<std::string>{std::string(kFetch), "plugin:app|version"}));
  EXPECT_FALSE(refused_before_sending(rules, "https://example.com/", "plugin:app|version"));
  // Its address pattern is the shell's to apply: the web process only refuses what no grant for
  // remote content could serve.
  EXPECT_FALSE(refused_before_sending(rules, "https://elsewhere.test/", "plugin:app|version"));
  EXPECT_TRUE(refused_before_sending(rules, "https://example.com/", "plugin:process|exit"));
}

// Whatever the web process refuses, the shell refuses too, with the same sender: it may only
// ever say no early, never in the shell's place.
TEST(EarlyRefusal, RefusesOnlyWhatTheShellRefusesAForeignPage) {
  struct Case {
    std::string_view document;
    std::string_view command;
    bool on_linux;
    bool on_windows;
  };
  const Case cases[] = {
      // The local server's page, and any web page: every command but the channel fetch.
      {"http://127.0.0.1:41234/", "plugin:process|exit", true, true},
      {"http://127.0.0.1:41234/", "plugin:app|version", true, true},
      {"https://example.com/a?b#c", "not a command", true, true},
      {"http://127.0.0.1:41234/", kFetch, false, false},
      // The application origin, in the form each platform serves it.
      {"parvane://localhost/index.html", "plugin:process|exit", false, false},
      {"http://parvane.localhost/index.html", "plugin:process|exit", true, false},
      {"https://ipc.localhost/", "plugin:process|exit", true, false},
      // Documents whose origin is not in their address are left to the shell.
      {"about:blank", "plugin:process|exit", false, false},
      {"about:srcdoc", "plugin:process|exit", false, false},
      {"data:text/html,<p>", "plugin:process|exit", false, false},
      {"blob:http://127.0.0.1:41234/0b1d", "plugin:process|exit", false, false},
      {"", "plugin:process|exit", false, false},
      // Not an address the shell can read: remote to it too.
      {"http://", "plugin:process|exit", true, true},
  };
  for (const PlatformDescriptor* platform : {&linux_platform(), &windows_platform()}) {
    const PermissionSet set = shipped_permission_set();
    const framework::EarlyRefusalRules rules = early_refusal_rules(set, *platform, kFetch);
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(platform->os_name) + " " + std::string(c.document) + " " +
                   std::string(c.command));
      const bool refused = refused_before_sending(rules, c.document, c.command);
      EXPECT_EQ(refused, platform->custom_schemes_as_localhost_hosts ? c.on_windows : c.on_linux);
      if (refused) {
        const CallOrigin origin{.window_label = "main",
                                .webview_label = "main",
                                .kind = classify_origin(c.document, *platform),
                                .page_url = c.document};
        EXPECT_FALSE(authorize_invocation(set, c.command, origin, kFetch));
      }
    }
  }
}

}  // namespace
}  // namespace parvane::appdef
