// What a read-only mapping does the same on every system: moving it hands the view on, and the
// one left behind unmaps nothing.
#include "platform/package_file.hpp"

#include <utility>

namespace parvane::os {

ReadOnlyMapping::ReadOnlyMapping(ReadOnlyMapping&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

ReadOnlyMapping& ReadOnlyMapping::operator=(ReadOnlyMapping&& other) noexcept {
  std::swap(data_, other.data_);
  std::swap(size_, other.size_);
  return *this;
}

}  // namespace parvane::os
