#pragma once

// JSON text as a page is sent it: the value the text holds, written as the bridge writes a
// JSON value (compact, member order kept, a repeated key's last value in its first place).
// Written straight from the text, without the value being built first: a feed's value takes
// many times the feed's size as a tree of JSON values.

#include <string>
#include <string_view>

namespace parvane::update {

// `text` must be JSON (it was checked as it arrived). The same bytes as
// bridge::json_text(nlohmann::ordered_json::parse(text)), appended to `out`.
void append_canonical_json_text(std::string_view text, std::string& out);

}  // namespace parvane::update
