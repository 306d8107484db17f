/*
 * Reads the file anew on each call, so each figure is current.
 */
#include "process_status.hpp"

#include <fstream>
#include <string>

namespace bench {

std::uint64_t status_bytes(const char* name) {
  std::ifstream status("/proc/self/status");
  std::string line;
  const std::string prefix = std::string(name) + ":";
  while (std::getline(status, line)) {
    if (line.rfind(prefix, 0) == 0) {
      // stoull skips the padding and stops before "kB": 123 gives 125952.
      return std::stoull(line.substr(prefix.size())) * 1024;
    }
  }
  return 0;
}

}  // namespace bench
