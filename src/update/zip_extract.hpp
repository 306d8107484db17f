#pragma once

// Unpacking an update archive into its update folder.

#include <filesystem>
#include <string_view>

#include "platform/result.hpp"

namespace parvane::update {

// Extracts every entry of the ZIP archive `bytes` into `folder`, streaming each into a new file
// of its own. Entry names are outside input: a name that is absolute, has a drive or stream
// colon, or has a ".." part, and every symbolic link entry, is refused before anything is
// written, so nothing lands outside `folder`. Sizes are too: an entry never writes more than it
// declares, the archive is refused naming the entry whose output does not match its declared
// size or CRC, and all entries together stay within the extraction limit and the disk's free
// space (checked before each write). `folder` is new and the extraction's own: on a failure,
// everything in it is removed. Errors: the archive reader's message, or the refusal naming
// the entry.
Result<void> extract_zip(std::string_view bytes, const std::filesystem::path& folder);

}  // namespace parvane::update
