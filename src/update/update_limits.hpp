#pragma once

// How much outside input the updater takes before it refuses: feeds, packages and archives all
// come from the network, and none of them may exhaust memory or fill the disk.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace parvane::update {

inline constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
inline constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

// A feed is a few kilobytes of JSON; a body this large is not one.
inline constexpr std::uint64_t kLargestFeedBytes = 16 * kMiB;
// The largest release file a download keeps.
inline constexpr std::uint64_t kLargestPackageBytes = 4 * kGiB;
// The most an archive may unpack to, all entries together.
inline constexpr std::uint64_t kLargestExtractionBytes = 4 * kGiB;
// The most entries an archive may hold: each one is a file or folder on disk.
inline constexpr std::uint64_t kLargestArchiveEntryCount = 65536;
// Left free on the disk whatever an update brings, so that the rest of the system goes on.
inline constexpr std::uint64_t kFreeSpaceMarginBytes = 64 * kMiB;
// Feed requests and downloads one web view may have running at once.
inline constexpr std::size_t kTransfersPerWebView = 4;

// "16 MiB", "4 GiB": a limit as the messages give it.
std::string size_text(std::uint64_t bytes);

// Fails unless `more` bytes fit below `folder` with the margin left free. `what` names what is
// written, for the message.
Result<void> check_free_space(const std::filesystem::path& folder, std::uint64_t more,
                              const std::string& what);

}  // namespace parvane::update
