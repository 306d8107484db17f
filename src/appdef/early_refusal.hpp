#pragma once

// The refusals a web process may give a bridge call itself, so that a call the shell would
// refuse never carries its payload out of the page. They may only ever refuse what the shell
// refuses too: the shell grants, the web process is trusted for nothing but an early no. Built
// from plain code that the web-process extension compiles as well.

#include <string_view>

#include "appdef/permission_set.hpp"
#include "appdef/platform_descriptor.hpp"
#include "framework/web_content.hpp"

namespace parvane::appdef {

// The rules for `set` on `platform`. `exempt_key` names the command that needs no grant (the
// fetch of queued channel data): it stays open to every page.
framework::EarlyRefusalRules early_refusal_rules(const PermissionSet& set,
                                                 const PlatformDescriptor& platform,
                                                 std::string_view exempt_key);

// Whether the shell refuses `command` to every call from the document at `document_url`, as
// its own web process stamps it. Only documents at an http or https address are judged: an
// about:blank, srcdoc, data: or blob: document takes its origin from whoever made it, which may
// be the application itself.
bool refused_before_sending(const framework::EarlyRefusalRules& rules,
                            std::string_view document_url, std::string_view command);

}  // namespace parvane::appdef
