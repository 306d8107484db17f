#pragma once

// Fetches the release file of a pending update and checks its signature.

#include <chrono>
#include <functional>
#include <optional>

#include "platform/result.hpp"
#include "update/download_event.hpp"
#include "update/header_set.hpp"
#include "update/pending_update.hpp"
#include "update/verified_package.hpp"

namespace parvane::update {

struct DownloadOptions {
  std::optional<HeaderPairs> headers;                // given: replace the update's whole header set
  std::optional<std::chrono::milliseconds> timeout;  // none: no limit
};

// Streams the release file into a new owner-only file in a new update folder (in the update's
// temporary folder) as it arrives, hashing it on the way for a prehashed signature. Sends
// Started just before the first chunk's Progress, one Progress per chunk and Finished after the
// last (an empty body: Finished alone), then verifies. A status outside 2xx sends no event and
// fails with "`Download request failed with status: 404 Not Found`". A failure, a cancellation
// included, leaves no file behind. Blocks; `cancelled`, when given, is asked now and then and
// ends the download when it says so.
Result<VerifiedPackage> download_update(const PendingUpdate& update, const DownloadOptions& options,
                                        const DownloadEventSink& on_event,
                                        const std::function<bool()>& cancelled = {});

}  // namespace parvane::update
