#pragma once

// The fixed grants of bridge commands: which command keys ("plugin:<plug-in>|<command>") may run,
// for which windows and web views, and for pages of which origin. Built once at start-up;
// nothing adds or removes a grant at run time.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appdef/glob_pattern.hpp"

namespace parvane::appdef {

enum class OriginKind { local, remote };

// Which page origins a grant serves: local pages, or remote pages whose URL the pattern accepts.
struct GrantContext {
  OriginKind kind = OriginKind::local;
  std::optional<GlobPattern> remote_urls;  // only for remote
};

struct CommandGrant {
  GrantContext context;
  std::vector<GlobPattern> windows;   // matched against the sending window's label
  std::vector<GlobPattern> webviews;  // matched against the sending web view's label
  std::optional<std::string> scope;   // data the command may consult; never set here
};

using GrantMap = std::map<std::string, std::vector<CommandGrant>, std::less<>>;

struct PermissionSet {
  GrantMap allowed;  // key order
  GrantMap denied;
  // Whether the application declares permissions for commands of its own; it declares none.
  bool app_defined_permissions = false;
};

// Where a call comes from, as the check sees it.
struct CallOrigin {
  std::string_view window_label;
  std::string_view webview_label;
  OriginKind kind;
  std::string_view page_url;  // consulted by remote grants' URL patterns
};

// The shipped set: 98 commands, each granted to local content in the window "main".
PermissionSet shipped_permission_set();

// The grants of `key` that serve `origin`; nullopt when none does or a denial matches.
std::optional<std::vector<CommandGrant>> resolve_access(const PermissionSet& set,
                                                        std::string_view key,
                                                        const CallOrigin& origin);

}  // namespace parvane::appdef
