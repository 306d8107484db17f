#include "update/version_order.hpp"

#include <string_view>

namespace parvane::update {
namespace {

bool is_numeric(std::string_view identifier) {
  return !identifier.empty() &&
         identifier.find_first_not_of("0123456789") == std::string_view::npos;
}

// Numeric identifiers may exceed 64 bits; without their leading zeros, a longer one is larger.
std::strong_ordering compare_numeric(std::string_view a, std::string_view b) {
  const std::string_view a_digits = a.substr(std::min(a.find_first_not_of('0'), a.size()));
  const std::string_view b_digits = b.substr(std::min(b.find_first_not_of('0'), b.size()));
  if (const auto by_length = a_digits.size() <=> b_digits.size(); by_length != 0) {
    return by_length;
  }
  if (const auto by_digits = a_digits <=> b_digits; by_digits != 0) {
    return by_digits;
  }
  // Only build metadata can carry leading zeros; fewer of them sorts first.
  return a.size() <=> b.size();
}

// Dot-separated identifiers: numeric ones compare as numbers and sort before alphanumeric
// ones, alphanumeric ones compare as ASCII text, and a list that is a prefix of the other is
// lower.
std::strong_ordering compare_identifiers(std::string_view a, std::string_view b) {
  for (;;) {
    const std::size_t a_dot = a.find('.');
    const std::size_t b_dot = b.find('.');
    const std::string_view a_part = a.substr(0, a_dot);
    const std::string_view b_part = b.substr(0, b_dot);
    const bool a_numeric = is_numeric(a_part);
    const bool b_numeric = is_numeric(b_part);
    std::strong_ordering order = std::strong_ordering::equal;
    if (a_numeric && b_numeric) {
      order = compare_numeric(a_part, b_part);
    } else if (a_numeric != b_numeric) {
      order = a_numeric ? std::strong_ordering::less : std::strong_ordering::greater;
    } else {
      order = a_part <=> b_part;
    }
    if (order != 0) {
      return order;
    }
    const bool a_ends = a_dot == std::string_view::npos;
    const bool b_ends = b_dot == std::string_view::npos;
    if (a_ends || b_ends) {
      return b_ends <=> a_ends;
    }
    a.remove_prefix(a_dot + 1);
    b.remove_prefix(b_dot + 1);
  }
}

// An absent part sorts as `absent_order` against a present one.
std::strong_ordering compare_optional_part(std::string_view a, std::string_view b,
                                           std::strong_ordering absent_order) {
  if (a.empty() || b.empty()) {
    if (a.empty() && b.empty()) {
      return std::strong_ordering::equal;
    }
    return a.empty() ? absent_order : 0 <=> absent_order;
  }
  return compare_identifiers(a, b);
}

}  // namespace

std::strong_ordering compare_versions(const SemVer& a, const SemVer& b) {
  if (const auto order = a.major <=> b.major; order != 0) {
    return order;
  }
  if (const auto order = a.minor <=> b.minor; order != 0) {
    return order;
  }
  if (const auto order = a.patch <=> b.patch; order != 0) {
    return order;
  }
  // A release is above its own pre-releases; builds without metadata sort first.
  if (const auto order =
          compare_optional_part(a.pre_release, b.pre_release, std::strong_ordering::greater);
      order != 0) {
    return order;
  }
  return compare_optional_part(a.build, b.build, std::strong_ordering::less);
}

}  // namespace parvane::update

namespace parvane::update {

bool is_update(const SemVer& offered, const SemVer& installed, bool allow_downgrades) {
  const std::strong_ordering order = compare_versions(offered, installed);
  return allow_downgrades ? order != 0 : order > 0;
}

}  // namespace parvane::update
