#pragma once

#include <string>
#include <vector>

namespace parvane::testing {

struct ZipEntry {
  enum class Kind { file, folder, symbolic_link } kind = Kind::file;
  std::string name;     // stored exactly as given, whatever it holds
  std::string content;  // a file's bytes, or a link's target
};

// A real ZIP archive made with libzip, in the order given.
std::string make_zip(const std::vector<ZipEntry>& entries);

}  // namespace parvane::testing
