/*
 * Parses version text strictly and writes it back in the same form. The parser peels the text from
 * the right: build metadata first, then the pre-release, then the three numbers, each step
 * shortening what the next one sees. The first fault ends the parse with an error naming the part
 * concerned. Since leading zeros are refused, accepted text comes back unchanged from the text
 * form.
 */
#include "appdef/semver.hpp"

#include <charconv>

namespace parvane {
namespace {

bool is_identifier_char(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
}

// Empty text is not a number, so "1..2" fails on its minor part.
bool all_digits(std::string_view text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string_view::npos;
}

Result<std::uint64_t> parse_number(std::string_view text, std::string_view what) {
  if (!all_digits(text)) {
    return Error("unexpected character in " + std::string(what) + " version number");
  }
  if (text.size() > 1 && text.front() == '0') {
    return Error("invalid leading zero in " + std::string(what) + " version number");
  }
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Only digits get this far, so a failure here means overflow: 18446744073709551615 is accepted,
  // 18446744073709551616 is not.
  if (error != std::errc() || end != text.data() + text.size()) {
    return Error("value of " + std::string(what) + " version number exceeds u64::MAX");
  }
  return value;
}

// Dot-separated, non-empty identifiers; numeric ones in the pre-release have no leading zero.
Result<void> check_identifiers(std::string_view text, bool numeric_rule, std::string_view what) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t dot = text.find('.', start);
    // Without a further dot the length is npos minus start, still huge, and substr cuts it to the
    // end of the text.
    const std::string_view part = text.substr(start, dot - start);
    if (part.empty()) {
      return Error("empty identifier segment in " + std::string(what));
    }
    for (char c : part) {
      if (!is_identifier_char(c)) {
        return Error("unexpected character in " + std::string(what));
      }
    }
    // Applies to all-digit identifiers only: "1.0.0-01" is refused, while "1.0.0-01a" and
    // "1.0.0+01" pass.
    if (numeric_rule && all_digits(part) && part.size() > 1 && part.front() == '0') {
      return Error("invalid leading zero in " + std::string(what) + " identifier");
    }
    if (dot == std::string_view::npos) {
      return {};
    }
    start = dot + 1;
  }
}

}  // namespace

std::string SemVer::to_string() const {
  std::string text =
      std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
  if (!pre_release.empty()) {
    text += "-" + pre_release;
  }
  if (!build.empty()) {
    text += "+" + build;
  }
  return text;
}

Result<SemVer> parse_semver(std::string_view text) {
  if (text.empty()) {
    return Error("empty string, expected a semver version");
  }
  SemVer version;
  // Split off before looking for a dash, because build metadata may contain one: "1.0.0+a-b" has
  // build "a-b" and no pre-release.
  if (const std::size_t plus = text.find('+'); plus != std::string_view::npos) {
    version.build = text.substr(plus + 1);
    if (Result<void> ok = check_identifiers(version.build, false, "build metadata"); !ok) {
      return ok.error();
    }
    text = text.substr(0, plus);
  }
  // The first dash separates; later ones belong to the pre-release, so "1.0.0-a-b" gives "a-b".
  if (const std::size_t dash = text.find('-'); dash != std::string_view::npos) {
    version.pre_release = text.substr(dash + 1);
    if (Result<void> ok = check_identifiers(version.pre_release, true, "pre-release"); !ok) {
      return ok.error();
    }
    text = text.substr(0, dash);
  }
  std::uint64_t* const parts[] = {&version.major, &version.minor, &version.patch};
  const std::string_view names[] = {"major", "minor", "patch"};
  for (int i = 0; i < 3; ++i) {
    const std::size_t dot = i < 2 ? text.find('.') : text.size();
    if (dot == std::string_view::npos) {
      // The missing dot means the next number is absent: "1.2" stops at the minor and reports the
      // patch. The index stays in range because the patch, the last part, never gets here.
      return Error("unexpected end of input while parsing " + std::string(names[i + 1]) +
                   " version number");
    }
    Result<std::uint64_t> number = parse_number(text.substr(0, dot), names[i]);
    if (!number) {
      return number.error();
    }
    *parts[i] = number.value();
    // After the patch, dot equals the size, and a substr from one past it would throw.
    text = dot < text.size() ? text.substr(dot + 1) : std::string_view();
  }
  return version;
}

}  // namespace parvane
