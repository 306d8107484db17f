// The archive reader's walk over its entries, on archives that lie: a well-formed archive made
// with libzip, then the input's patches written over its bytes (headers, sizes, CRCs, names,
// compressed data alike). Whatever an entry claims, extraction must stay in its folder and a
// refused archive must leave that folder empty.
#include <unistd.h>
#include <zip.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "update/zip_extract.hpp"

namespace {

namespace fs = std::filesystem;

// A few entries of each kind: deflated, stored, a folder, a nested file.
std::string make_seed_archive() {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
  zip_source_keep(buffer);
  zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    std::abort();
  }
  static const std::string installer(4096, 'M');
  static const std::string notes = "release notes";
  // libzip reads every content when the archive is closed: all of them outlive that.
  static const std::string package(100, 'P');
  const auto add = [&](const char* name, const std::string& content, bool stored) {
    zip_source_t* source = zip_source_buffer(archive, content.data(), content.size(), 0);
    const zip_int64_t index = zip_file_add(archive, name, source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
      std::abort();
    }
    if (stored) {
      zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
  };
  add("setup.exe", installer, false);
  zip_dir_add(archive, "docs/", ZIP_FL_ENC_UTF_8);
  add("docs/notes.txt", notes, true);
  add("b.msi", package, false);
  if (zip_close(archive) != 0) {
    std::abort();
  }
  zip_stat_t stat;
  zip_source_stat(buffer, &stat);
  std::string bytes(stat.size, '\0');
  zip_source_open(buffer);
  zip_source_read(buffer, bytes.data(), stat.size);
  zip_source_close(buffer);
  zip_source_free(buffer);
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string seed = make_seed_archive();
  std::string archive = seed;
  // Each three input bytes: a little-endian offset into the archive and the byte to put there.
  for (std::size_t at = 0; at + 3 <= size; at += 3) {
    const std::size_t offset = (data[at] | (data[at + 1] << 8)) % archive.size();
    archive[offset] = static_cast<char>(data[at + 2]);
  }
  // In memory where the system has it: every run writes files.
  static const fs::path root =
      (fs::is_directory("/dev/shm") ? fs::path("/dev/shm") : fs::temp_directory_path()) /
      ("parvane-archive-entries-fuzz-" + std::to_string(::getpid()));
  static const fs::path folder = root / "update";
  static const bool removed_at_exit = (std::atexit([] {
                                         std::error_code ignored;
                                         fs::remove_all(root, ignored);
                                       }),
                                       true);
  (void)removed_at_exit;
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  const parvane::Result<void> extracted = parvane::update::extract_zip(archive, folder);
  for (const auto& entry : fs::directory_iterator(root)) {
    if (entry.path() != folder) {
      __builtin_trap();  // written beside the folder
    }
  }
  if (!extracted.ok() && !fs::is_empty(folder)) {
    __builtin_trap();  // a refused archive left something behind
  }
  for (const auto& entry : fs::directory_iterator(folder)) {
    fs::remove_all(entry.path(), ignored);
  }
  return 0;
}
