#include "server/strip_verbatim_prefix.hpp"

#include <string>
#include <string_view>

#include "platform/os.hpp"

namespace parvane::server {

std::filesystem::path strip_verbatim_prefix(const std::filesystem::path& path) {
  // The comparison is on the text form and exact: the system writes the prefix only this way,
  // and a lower-case "unc" is an ordinary folder name.
  constexpr std::string_view kUncPrefix = R"(\\?\UNC\)";
  constexpr std::string_view kPrefix = R"(\\?\)";
  const std::string text = os::path_to_text(path);
  if (text.starts_with(kUncPrefix)) {
    return os::path_from_text(R"(\\)" + text.substr(kUncPrefix.size()));
  }
  if (text.starts_with(kPrefix)) {
    return os::path_from_text(text.substr(kPrefix.size()));
  }
  // Rebuilding from text would lose whatever the text form cannot hold.
  return path;
}

}  // namespace parvane::server
