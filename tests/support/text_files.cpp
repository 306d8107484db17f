// Whole-file reads and writes for tests, on every platform.

#include <fstream>
#include <sstream>

#include "support/temp_dir.hpp"

namespace parvane::testing {

// Binary mode keeps line endings as they are in the file. A file that cannot be opened reads as an
// empty string.
std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream content;
  content << in.rdbuf();
  return content.str();
}

void write_text(const fs::path& path, const std::string& content) {
  // A bare file name has no parent folder to create.
  if (path.has_parent_path()) {
    fs::create_directories(path.parent_path());
  }
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << content;
}

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // "a\nb\n" gives two lines, with no empty one after the last line feed.
  for (std::string line; std::getline(in, line);) {
    lines.push_back(line);
  }
  return lines;
}

}  // namespace parvane::testing
