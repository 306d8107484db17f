#pragma once

// Unpacking an update archive into its update folder.

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

// Extracts every entry of the ZIP archive `bytes` into `folder`. Entry names are outside input:
// a name that is absolute, has a drive or stream colon, or has a ".." part, and every symbolic
// link entry, is refused before anything is written, so nothing lands outside `folder`.
// Errors: the archive reader's message, or the refusal naming the entry.
Result<void> extract_zip(std::string_view bytes, const std::filesystem::path& folder);

}  // namespace parvane::update
