#pragma once

// Files the updater writes once and reads many times: created new for their owner alone, then
// read through a read-only view, so that nothing can change them between a check and their use.

#include <cstddef>
#include <filesystem>
#include <string_view>

#include "platform/os.hpp"
#include "platform/result.hpp"

namespace parvane::os {

// Creates `path` for reading and writing. Fails when anything is there already (a link
// included), so the file is always one this process made; readable and writable by its owner
// alone on POSIX.
Result<File> create_new_file(const fs::path& path);

// A second, read-only handle to the very file open in `file`, without going through its name:
// once written, a file is kept open only for reading, so that it can be started.
Result<File> reopen_read_only(const File& file);

// A read-only view of the whole of an open file, as it was when mapped. Pages come from the
// file, so a view of any size costs no memory of the process's own.
class ReadOnlyMapping {
 public:
  ReadOnlyMapping() = default;
  ReadOnlyMapping(ReadOnlyMapping&& other) noexcept;
  ReadOnlyMapping& operator=(ReadOnlyMapping&& other) noexcept;
  ReadOnlyMapping(const ReadOnlyMapping&) = delete;
  ReadOnlyMapping& operator=(const ReadOnlyMapping&) = delete;
  ~ReadOnlyMapping();

  std::string_view bytes() const { return {data_, size_}; }

  // Maps the file open in `file` (an empty file gives an empty view). The file must have been
  // opened for reading.
  static Result<ReadOnlyMapping> map(const File& file);

 private:
  ReadOnlyMapping(const char* data, std::size_t size) : data_(data), size_(size) {}
  const char* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace parvane::os
