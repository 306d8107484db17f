#pragma once

// The refusals a web process may give a bridge call itself, so that a call the shell would
// refuse never carries its payload out of the page. They may only ever refuse what the shell
// refuses too: the shell grants, the web process is trusted for nothing but an early no. Plain
// code, which the web-process extension compiles as well; the application fills in the rules.

#include <string>
#include <string_view>
#include <vector>

#include "framework/app_origin.hpp"

namespace parvane::framework {

// What a web process is told at its start so that it can refuse a bridge call itself, before
// the call's payload leaves it: a call that the shell would refuse anyway then costs the shell
// nothing but its head.
struct EarlyRefusalRules {
  // Which addresses are the application's own: their pages are left to the shell.
  CustomSchemeForm app_origin;
  // The commands that some page outside the application origin may be granted, in order.
  // Every other command is refused to such a page.
  std::vector<std::string> open_to_remote;
};

// Whether the shell refuses `command` to every call from the document at `document_url`, as
// its own web process stamps it. Only documents at an http or https address are judged: an
// about:blank, srcdoc, data: or blob: document takes its origin from whoever made it, which may
// be the application itself.
bool refused_before_sending(const EarlyRefusalRules& rules, std::string_view document_url,
                            std::string_view command);

}  // namespace parvane::framework
