#include "update/zip_extract.hpp"

#include <zip.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/os.hpp"
#include "platform/result.hpp"

namespace parvane::update {
namespace {

using Archive = std::unique_ptr<zip_t, decltype(&zip_discard)>;
using EntryFile = std::unique_ptr<zip_file_t, decltype(&zip_fclose)>;

// The file-type bits of a Unix mode, as ZIP tools store it in the upper half of the external
// attributes; the values are fixed by the format, not by the system reading it.
constexpr zip_uint32_t kUnixTypeMask = 0170000;
constexpr zip_uint32_t kUnixSymbolicLink = 0120000;

Error archive_error(zip_error_t* error) {
  return Error(zip_error_strerror(error));
}

struct Entry {
  zip_uint64_t index = 0;
  std::filesystem::path relative;  // checked: only normal parts
  bool is_folder = false;
};

// The entry's path below the update folder, or a refusal. Both slashes separate parts, since
// a Windows extractor would treat a backslash as one.
Result<std::filesystem::path> safe_relative_path(const std::string& name) {
  const auto refuse = [&](const char* why) { return Error("archive entry `" + name + "` " + why); };
  if (name.empty()) {
    return refuse("has no name");
  }
  if (name.front() == '/' || name.front() == '\\') {
    return refuse("has an absolute path");
  }
  std::filesystem::path relative;
  std::size_t start = 0;
  while (start <= name.size()) {
    const std::size_t end = name.find_first_of("/\\", start);
    const std::string part =
        name.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part == "..") {
      return refuse("would be written outside the update folder");
    }
    if (part.find(':') != std::string::npos) {
      return refuse("has a drive or stream name");
    }
    if (!part.empty() && part != ".") {
      relative /= os::path_from_text(part);
    }
    if (end == std::string::npos) {
      break;
    }
    start = end + 1;
  }
  if (relative.empty()) {
    return refuse("has no name");
  }
  return relative;
}

Result<std::vector<Entry>> list_entries(zip_t* archive) {
  std::vector<Entry> entries;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    const auto index = static_cast<zip_uint64_t>(i);
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    if (name == nullptr) {
      return archive_error(zip_get_error(archive));
    }
    zip_uint8_t system = 0;
    zip_uint32_t attributes = 0;
    if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0 &&
        system == ZIP_OPSYS_UNIX && ((attributes >> 16) & kUnixTypeMask) == kUnixSymbolicLink) {
      return Error(std::string("archive entry `") + name + "` is a symbolic link");
    }
    Entry entry{.index = index};
    PARVANE_TRY_ASSIGN(entry.relative, safe_relative_path(name));
    const std::string text(name);
    entry.is_folder = text.back() == '/' || text.back() == '\\';
    entries.push_back(std::move(entry));
  }
  return entries;
}

Result<std::string> read_entry(zip_t* archive, zip_uint64_t index) {
  const EntryFile file(zip_fopen_index(archive, index, 0), &zip_fclose);
  if (!file) {
    return archive_error(zip_get_error(archive));
  }
  std::string content;
  char buffer[64 * 1024];
  for (;;) {
    const zip_int64_t got = zip_fread(file.get(), buffer, sizeof buffer);
    if (got < 0) {
      return archive_error(zip_file_get_error(file.get()));
    }
    if (got == 0) {
      return content;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
}

}  // namespace

Result<void> extract_zip(std::string_view bytes, const std::filesystem::path& folder) {
  zip_error_t error;
  zip_error_init(&error);
  zip_source_t* source = zip_source_buffer_create(bytes.data(), bytes.size(), 0, &error);
  if (source == nullptr) {
    Error failure = archive_error(&error);
    zip_error_fini(&error);
    return failure;
  }
  const Archive archive(zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &error),
                        &zip_discard);
  if (!archive) {
    zip_source_free(source);
    Error failure = archive_error(&error);
    zip_error_fini(&error);
    return failure;
  }
  zip_error_fini(&error);

  // Every name is checked before the first byte is written.
  std::vector<Entry> entries;
  PARVANE_TRY_ASSIGN(entries, list_entries(archive.get()));
  for (const Entry& entry : entries) {
    const std::filesystem::path target = folder / entry.relative;
    if (entry.is_folder) {
      PARVANE_TRY(os::create_dir_all(target));
      continue;
    }
    PARVANE_TRY(os::create_dir_all(target.parent_path()));
    std::string content;
    PARVANE_TRY_ASSIGN(content, read_entry(archive.get(), entry.index));
    PARVANE_TRY(os::replace_file_atomically(target, content, /*owner_only=*/true));
  }
  return {};
}

}  // namespace parvane::update
