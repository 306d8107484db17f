#pragma once

// The order in which releases are compared with the installed version.

#include <compare>

#include "appdef/semver.hpp"

namespace parvane::update {

// Semantic-versioning precedence (major, minor, patch, then pre-release, a version with a
// pre-release part below the same version without one), and build metadata as the last
// tie-break, so that two versions differing only in build metadata are never equal: a feed
// that republishes a build must still be seen as different when downgrades are allowed.
std::strong_ordering compare_versions(const SemVer& a, const SemVer& b);

}  // namespace parvane::update

namespace parvane::update {

// Whether a release of version `offered` is an update for `installed`: a higher version, or,
// with downgrades allowed, any different one (build metadata included).
bool is_update(const SemVer& offered, const SemVer& installed, bool allow_downgrades);

}  // namespace parvane::update
