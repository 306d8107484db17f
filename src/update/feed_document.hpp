#pragma once

// The release feed a server answers an update check with.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "appdef/semver.hpp"
#include "platform/result.hpp"
#include "update/json_document.hpp"
#include "update/rfc3339.hpp"

namespace parvane::update {

// Where one platform's release is and its signature text.
struct ReleaseFile {
  std::string url;
  std::string signature;

  friend bool operator==(const ReleaseFile&, const ReleaseFile&) = default;
};

struct FeedDocument {
  SemVer version;  // leading "v"s dropped
  std::optional<std::string> notes;
  std::optional<DateTime> pub_date;
  // Static form: one release per platform key. Present (even empty) whenever the feed has a
  // `platforms` object; then the top-level file is not used.
  std::optional<std::map<std::string, ReleaseFile>> platforms;
  // Dynamic form: the one release the server chose for this request.
  std::optional<ReleaseFile> release;
};

// Parses feed text for read_feed_document, building only the values it reads. Every platform
// entry is checked as it is read, but of those that pass only the ones named in
// `kept_platforms` are kept; the others are dropped at once, so that a feed of many entries
// costs little more than its text. Without `kept_platforms`, every entry is kept.
Result<JsonDocument> parse_feed_json(
    std::string_view text, const std::optional<std::vector<std::string>>& kept_platforms = {});

// Reads a document that parse_feed_json made, taking it apart: its strings move into the feed.
// Unknown keys are ignored; a known key given twice, or `version` beside `name`, is "duplicate
// field `<name>`". Errors are the reader's messages or the feed's own ("the `url` field was not
// set on the updater response", ...).
Result<FeedDocument> read_feed_document(JsonDocument document);

}  // namespace parvane::update
