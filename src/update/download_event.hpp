#pragma once

// Progress of a download, as the page's event channel receives it.

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <variant>

namespace parvane::update {

struct DownloadStarted {
  std::optional<std::uint64_t> content_length;  // none without a usable Content-Length
};
struct DownloadProgress {
  std::uint64_t chunk_length = 0;
};
struct DownloadFinished {};

using DownloadProgressEvent = std::variant<DownloadStarted, DownloadProgress, DownloadFinished>;
using DownloadEventSink = std::function<void(const DownloadProgressEvent&)>;

// {"event":"Started","data":{"contentLength":…}}, {"event":"Progress","data":{"chunkLength":…}}
// or {"event":"Finished"}.
nlohmann::ordered_json download_event_json(const DownloadProgressEvent& event);

}  // namespace parvane::update
