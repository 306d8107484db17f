#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace parvane::testing {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
// Its name holds a space and non-ASCII letters, so every path built on it exercises both.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const fs::path& path() const { return path_; }
  fs::path operator/(const fs::path& relative) const { return path_ / relative; }

 private:
  fs::path path_;
};

std::string read_text(const fs::path& path);
void write_text(const fs::path& path, const std::string& content);  // creates parent folders
// The text split at line feeds, without them.
std::vector<std::string> lines_of(const std::string& text);

// The folder of the built programs, and the repository's root.
fs::path bin_dir();
fs::path source_dir();

}  // namespace parvane::testing
