#pragma once

// The release feed a server answers an update check with.

#include <map>
#include <optional>
#include <string>

#include "platform/result.hpp"
#include "platform/semver.hpp"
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

// The values read_feed_document looks at: the known top-level members, and the `url` and
// `signature` of each member of `platforms`.
bool feed_reader_reads(JsonPath path, bool array_element);

// Reads a document parsed with feed_reader_reads as its interest. Unknown keys are ignored; a known
// key given twice, or `version` beside `name`, is "duplicate field `<name>`". Errors are the
// reader's messages or the feed's own
// ("the `url` field was not set on the updater response", ...).
// The document is taken apart: its strings move into the feed.
Result<FeedDocument> read_feed_document(JsonDocument document);

}  // namespace parvane::update
