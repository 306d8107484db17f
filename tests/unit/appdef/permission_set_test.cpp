/*
 * Checks the chain that decides whether a page may run a command. A page address is first
 * classified as local or remote, that kind goes into a CallOrigin beside the window and webview
 * labels, and the call is then judged against a PermissionSet. The shipped set is the baseline, so
 * a change to its grants shows up here as a changed count, context or label. Refusal texts are
 * compared in full because the page receives them as they stand. The last tests alter a set or
 * build one by hand to reach rules the shipped grants don't exercise: denials and remote URL
 * patterns.
 */
#include "appdef/permission_set.hpp"

#include <gtest/gtest.h>

#include <array>
#include <map>

#include "appdef/authorize_invocation.hpp"
#include "appdef/classify_origin.hpp"

namespace parvane::appdef {
namespace {

// Passed to authorize_invocation as the key that needs no grant. The shipped set grants nothing to
// a plug-in called channel, so the key gets through on the strength of this argument.
constexpr std::string_view kFetch = "plugin:channel|fetch";

// The total and the per-plugin table have to change together when a command is granted or
// withdrawn: 8 + 4 + 5 + 22 + 8 + 2 + 1 + 12 + 4 + 4 + 28 = 98.
TEST(PermissionSet, Grants98CommandsInKeyOrderToLocalContentInMain) {
  const PermissionSet set = shipped_permission_set();
  EXPECT_EQ(set.allowed.size(), 98u);
  EXPECT_TRUE(set.denied.empty());
  EXPECT_FALSE(set.app_defined_permissions);

  std::map<std::string, int> per_plugin;
  for (const auto& [key, grants] : set.allowed) {
    // Asserted first because the next step cuts off seven characters on the assumption that they
    // are this prefix.
    ASSERT_TRUE(key.starts_with("plugin:")) << key;
    // "plugin:" is 7 characters long. In "plugin:app|version" the bar is at index 10, so substr(7,
    // 3) gives "app".
    per_plugin[key.substr(7, key.find('|') - 7)] += 1;
    EXPECT_EQ(grants.size(), key == "plugin:process|restart" ? 2u : 1u) << key;
    for (const CommandGrant& grant : grants) {
      EXPECT_EQ(grant.context.kind, OriginKind::local) << key;
      EXPECT_FALSE(grant.context.remote_urls) << key;
      // Stops the test unless there is exactly one window pattern, since windows[0] is read next.
      ASSERT_EQ(grant.windows.size(), 1u) << key;
      EXPECT_EQ(grant.windows[0].text(), "main") << key;
      // The grant is tied to the window label alone: an empty webview list does not keep the main
      // window's calls from matching.
      EXPECT_TRUE(grant.webviews.empty()) << key;
      EXPECT_FALSE(grant.scope) << key;
    }
  }
  EXPECT_EQ(per_plugin, (std::map<std::string, int>{{"app", 8},
                                                    {"event", 4},
                                                    {"image", 5},
                                                    {"menu", 22},
                                                    {"path", 8},
                                                    {"process", 2},
                                                    {"resources", 1},
                                                    {"tray", 12},
                                                    {"updater", 4},
                                                    {"webview", 4},
                                                    {"window", 28}}));
  // The shell's own version query sits between the other app queries in key order.
  auto after = set.allowed.find("plugin:app|supports_multiple_windows");
  // Incrementing an end iterator is undefined, so the test must stop here if the key is gone.
  ASSERT_NE(after, set.allowed.end());
  EXPECT_EQ((++after)->first, "plugin:app|toolkit_version");
  EXPECT_EQ((++after)->first, "plugin:app|version");
}

// The same address can be local on one platform and remote on the other, because each platform
// serves the application under its own form of URL. The host is compared without regard to case
// and as a whole, so "parvane.localhost.example.com" is remote although it begins with the local
// host. Texts that are no URL, such as "null" and the empty string, count as remote, which is the
// kind with fewer rights.
TEST(ClassifyOrigin, OnlyTheApplicationOriginIsLocal) {
  struct Case {
    std::string_view url;
    OriginKind on_windows;
    OriginKind on_linux;
  };
  constexpr OriginKind L = OriginKind::local;
  constexpr OriginKind R = OriginKind::remote;
  const std::array<Case, 14> cases{{
      {"http://parvane.localhost", L, R},
      {"https://parvane.localhost", L, R},
      {"http://PARVANE.localhost/index.html", L, R},
      {"http://ipc.localhost", L, R},
      {"http://asset.localhost", R, R},
      {"parvane://localhost", R, L},
      {"parvane://localhost/settings", R, L},
      {"ipc://localhost", R, R},
      {"http://localhost:3011", R, R},
      {"http://127.0.0.1:4123", R, R},
      {"https://example.com", R, R},
      {"http://parvane.localhost.example.com", R, R},
      {"null", R, R},
      {"", R, R},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(classify_origin(c.url, windows_platform()), c.on_windows) << c.url;
    EXPECT_EQ(classify_origin(c.url, linux_platform()), c.on_linux) << c.url;
  }
}

// A key without the plugin prefix gets a different text for each origin: local content learns that
// "greet" is not found, remote content only that it is not allowed. A plugin key that has no grant
// gets the ACL text even from local content. The fetch key passes from remote content and from a
// window other than main.
TEST(AuthorizeInvocation, DecidesByKeyWindowAndOrigin) {
  const PermissionSet set = shipped_permission_set();
  struct Case {
    std::string_view key;
    std::string_view window;
    OriginKind origin;
    std::string_view refusal;  // empty: let through
  };
  constexpr OriginKind L = OriginKind::local;
  constexpr OriginKind R = OriginKind::remote;
  const std::array<Case, 12> cases{{
      {"plugin:app|version", "main", L, ""},
      {"plugin:app|version", "main", R, "Command plugin:app|version not allowed by ACL"},
      {"plugin:app|version", "settings", L, "Command plugin:app|version not allowed by ACL"},
      {"plugin:window|set_size", "main", L, "Command plugin:window|set_size not allowed by ACL"},
      {"plugin:process|restart", "main", L, ""},
      {"plugin:updater|check", "main", R, "Command plugin:updater|check not allowed by ACL"},
      // The inspector is the user's and the maker's: the server's pages cannot open it.
      {"plugin:webview|internal_toggle_devtools", "main", R,
       "Command plugin:webview|internal_toggle_devtools not allowed by ACL"},
      {"greet", "main", L, "Command greet not found"},
      {"greet", "main", R, "Command greet not allowed by ACL"},
      {"plugin:channel|fetch", "main", R, ""},
      {"plugin:channel|fetch", "other", L, ""},
      {"plugin:nothing", "main", L, "Command plugin:nothing not allowed by ACL"},
  }};
  for (const Case& c : cases) {
    // Window and webview share one label here, as in a window that holds a single webview.
    const CallOrigin origin{.window_label = c.window, .webview_label = c.window, .kind = c.origin};
    Result<AuthorizedCall> call = authorize_invocation(set, c.key, origin, kFetch);
    // The message of a failed call is read only on the branch where a failure is known or is being
    // reported; the streamed text of an ASSERT is evaluated only when it fails.
    if (c.refusal.empty()) {
      ASSERT_TRUE(call) << c.key << ": " << call.error().message();
    } else {
      ASSERT_FALSE(call) << c.key;
      EXPECT_EQ(call.error().message(), c.refusal);
    }
  }
}

TEST(AuthorizeInvocation, NamesThePluginCommandAndItsGrants) {
  const PermissionSet set = shipped_permission_set();
  const CallOrigin main_local{
      .window_label = "main", .webview_label = "main", .kind = OriginKind::local};
  Result<AuthorizedCall> restart =
      authorize_invocation(set, "plugin:process|restart", main_local, kFetch);
  // The result is dereferenced below, so a refusal has to end the test here.
  ASSERT_TRUE(restart);
  EXPECT_EQ(restart->plugin, "process");
  EXPECT_EQ(restart->command, "restart");
  // Both grants of the restart key match this caller and both are handed over, not just the first
  // match.
  EXPECT_EQ(restart->grants.size(), 2u);

  Result<AuthorizedCall> fetch = authorize_invocation(set, kFetch, main_local, kFetch);
  ASSERT_TRUE(fetch);
  EXPECT_EQ(fetch->plugin, "channel");
  EXPECT_EQ(fetch->command, "fetch");
  // The call is authorized with no grants at all, so code that uses an AuthorizedCall must cope
  // with an empty list.
  EXPECT_TRUE(fetch->grants.empty());
}

// The denial is a copy of the key's own grants, so it matches exactly the calls that were allowed
// before. The key stays in the allowed map as well, which shows that the denial takes precedence,
// while another command of the same plug-in is unaffected.
TEST(ResolveAccess, ADenialMatchingTheCallWins) {
  PermissionSet set = shipped_permission_set();
  const CallOrigin main_local{
      .window_label = "main", .webview_label = "main", .kind = OriginKind::local};
  // Shows that the call is allowed to begin with; without it the refusal below would prove
  // nothing.
  ASSERT_TRUE(resolve_access(set, "plugin:app|name", main_local));
  set.denied["plugin:app|name"] = set.allowed["plugin:app|name"];
  EXPECT_FALSE(resolve_access(set, "plugin:app|name", main_local));
  EXPECT_TRUE(resolve_access(set, "plugin:app|version", main_local));
}

// Three calls differ in one respect at a time: a remote page under the pattern passes, a remote
// page on another host fails, and the accepted URL fails once the caller is classified as local.
TEST(ResolveAccess, ARemoteGrantServesOnlyUrlsItsPatternAccepts) {
  PermissionSet set;
  // Filled member by member: GCC 12 at -O3 takes the optional pattern of a braced temporary
  // grant for uninitialised.
  CommandGrant grant;
  grant.context.kind = OriginKind::remote;
  grant.context.remote_urls = *GlobPattern::compile("https://example.com/*");
  // No window pattern is added, so the call from window "w" can match only through its webview
  // label "v".
  grant.webviews.push_back(*GlobPattern::compile("*"));
  set.allowed["plugin:app|name"].push_back(std::move(grant));
  const auto call_from = [](std::string_view url, OriginKind kind) {
    return CallOrigin{.window_label = "w", .webview_label = "v", .kind = kind, .page_url = url};
  };
  EXPECT_TRUE(resolve_access(set, "plugin:app|name",
                             call_from("https://example.com/a", OriginKind::remote)));
  EXPECT_FALSE(
      resolve_access(set, "plugin:app|name", call_from("https://evil.com/a", OriginKind::remote)));
  // A grant for remote content does not extend to local content: the kind has to match, whatever
  // the URL.
  EXPECT_FALSE(resolve_access(set, "plugin:app|name",
                              call_from("https://example.com/a", OriginKind::local)));
}

}  // namespace
}  // namespace parvane::appdef
