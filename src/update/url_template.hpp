#pragma once

// Feed URLs carry placeholders that the updater fills in before each request.

#include <string>
#include <string_view>

#include "update/update_platform.hpp"

namespace parvane::update {

// The version as it goes into a URL: control bytes, DEL, '+' and every byte of 0x80 and above
// become "%XX" with upper-case digits. '+' must be escaped or a server reads build metadata as
// a space.
std::string percent_encode_version(std::string_view version);

struct TemplateValues {
  std::string current_version;  // as installed; encoded here
  std::string target;
  std::string arch;
  std::string bundle_type;
};

// Replaces the percent-encoded placeholders first (a stored URL keeps the braces of its path
// encoded), then the plain ones.
std::string fill_url_template(std::string url, const TemplateValues& values);

}  // namespace parvane::update
