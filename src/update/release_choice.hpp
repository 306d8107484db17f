#pragma once

// Which file of a feed this copy downloads.

#include <optional>
#include <string>
#include <vector>

#include "platform/result.hpp"
#include "update/feed_document.hpp"
#include "update/update_platform.hpp"

namespace parvane::update {

// The dynamic form's one file whatever the target; in the static form the entry under the
// target, or else the first present of "<os>-<arch>-<installer kind>" (kind known only) and
// "<os>-<arch>".
// The platform keys choose_release_file may take an entry from, in the order it tries them.
std::vector<std::string> release_keys(const std::optional<std::string>& target,
                                      const UpdatePlatform& platform);

Result<ReleaseFile> choose_release_file(const FeedDocument& feed,
                                        const std::optional<std::string>& target,
                                        const UpdatePlatform& platform);

}  // namespace parvane::update
