#pragma once

// Semantic versions (Semantic Versioning 2.0.0): parsing and the canonical text form.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.hpp"

namespace parvane {

struct SemVer {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;
  std::string pre_release;  // without the leading '-'; empty when absent
  std::string build;        // without the leading '+'; empty when absent

  std::string to_string() const;
  friend bool operator==(const SemVer&, const SemVer&) = default;
};

Result<SemVer> parse_semver(std::string_view text);

}  // namespace parvane
