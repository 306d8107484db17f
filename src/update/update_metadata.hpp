#pragma once

// What a page learns of an update a check found.

#include <optional>
#include <string>

#include "bridge/resource_table.hpp"
#include "platform/result.hpp"
#include "update/pending_update.hpp"

namespace parvane::update {

// The release date as RFC 3339 text; "Failed to format date" for a date that would not read
// back as itself (a page must never be shown a date other than the feed's).
Result<std::optional<std::string>> release_date_text(const PendingUpdate& update);

// {rid, currentVersion, version, date, body, rawJson}, in that order, as the JSON text a page
// is sent. `date` is the text of release_date_text. Written as text, not built as a JSON value
// first: the raw JSON would take many times the feed's size as a value.
std::string update_metadata_text(bridge::ResourceId rid, const PendingUpdate& update,
                                 const std::optional<std::string>& date);

}  // namespace parvane::update
