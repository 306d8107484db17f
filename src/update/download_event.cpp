/*
 * Turns a download event into JSON by trying the variant's alternatives in turn; the last return
 * serves the one left.
 */
#include "update/download_event.hpp"

namespace parvane::update {

nlohmann::ordered_json download_event_json(const DownloadProgressEvent& event) {
  using Json = nlohmann::ordered_json;
  if (const auto* started = std::get_if<DownloadStarted>(&event)) {
    // An unknown length is sent as null, so contentLength is present either way.
    return {{"event", "Started"},
            {"data",
             {{"contentLength",
               started->content_length ? Json(*started->content_length) : Json(nullptr)}}}};
  }
  if (const auto* progress = std::get_if<DownloadProgress>(&event)) {
    return {{"event", "Progress"}, {"data", {{"chunkLength", progress->chunk_length}}}};
  }
  return {{"event", "Finished"}};
}

}  // namespace parvane::update
