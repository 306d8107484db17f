#include "update/zip_extract.hpp"

#include <zip.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/os.hpp"
#include "platform/package_file.hpp"
#include "platform/result.hpp"
#include "update/update_limits.hpp"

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
  std::string name;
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
    Entry entry{.index = index, .name = name};
    PARVANE_TRY_ASSIGN(entry.relative, safe_relative_path(name));
    const std::string text(name);
    entry.is_folder = text.back() == '/' || text.back() == '\\';
    entries.push_back(std::move(entry));
  }
  return entries;
}

// The archive's own word for an entry: its size and CRC. An entry that cannot say refuses the
// archive, since neither could be held against what comes out.
Result<zip_stat_t> declared(zip_t* archive, const Entry& entry, const std::string& name) {
  zip_stat_t stat;
  zip_stat_init(&stat);
  if (zip_stat_index(archive, entry.index, 0, &stat) != 0) {
    return archive_error(zip_get_error(archive));
  }
  if ((stat.valid & (ZIP_STAT_SIZE | ZIP_STAT_CRC)) != (ZIP_STAT_SIZE | ZIP_STAT_CRC)) {
    return Error("archive entry `" + name + "` does not declare its size and CRC");
  }
  return stat;
}

// Streams one entry into a new file at `target`, never past its declared size, and holds the
// bytes that came out against the declared size and CRC (the reader checks the CRC when the
// entry's data ends, which is why every entry is read to its end). `budget` is what the whole
// extraction may still write; it shrinks by what was written.
Result<void> extract_entry(zip_t* archive, const Entry& entry, const zip_stat_t& stat,
                           const std::filesystem::path& folder, const std::filesystem::path& target,
                           std::uint64_t& budget) {
  const std::string& name = entry.name;
  const auto refuse = [&](const std::string& why) {
    return Error("archive entry `" + name + "` " + why);
  };
  const EntryFile file(zip_fopen_index(archive, entry.index, 0), &zip_fclose);
  if (!file) {
    return refuse(std::string("cannot be read: ") + zip_strerror(archive));
  }
  Result<os::File> created = os::create_new_file(target);
  if (!created) {
    return refuse("cannot be written: " + created.error().message());
  }
  os::File out = std::move(created).value();
  std::uint64_t written = 0;
  char buffer[64 * 1024];
  for (;;) {
    // One byte more than the entry may still hold, so that an entry that runs on is caught
    // without writing a byte past what it declared.
    const std::uint64_t room = stat.size - written;
    const std::size_t ask =
        static_cast<std::size_t>(std::min<std::uint64_t>(sizeof buffer, room + 1));
    const zip_int64_t got = zip_fread(file.get(), buffer, ask);
    if (got < 0) {
      const zip_error_t* error = zip_file_get_error(file.get());
      if (zip_error_code_zip(error) == ZIP_ER_CRC) {
        return refuse("does not match its CRC");
      }
      return refuse(std::string("cannot be read: ") + zip_file_strerror(file.get()));
    }
    if (got == 0) {
      break;
    }
    const auto count = static_cast<std::uint64_t>(got);
    if (count > room) {
      return refuse("holds more than the " + std::to_string(stat.size) + " bytes it declares");
    }
    if (count > budget) {
      return refuse("would unpack the archive past the limit of " +
                    size_text(kLargestExtractionBytes));
    }
    PARVANE_TRY(check_free_space(folder, count, "archive entry `" + name + "`"));
    if (Result<void> put = out.write_all(std::string_view(buffer, count)); !put) {
      return refuse("cannot be written: " + put.error().message());
    }
    written += count;
    budget -= count;
  }
  if (written != stat.size) {
    return refuse("holds " + std::to_string(written) + " bytes, not the " +
                  std::to_string(stat.size) + " it declares");
  }
  return {};
}

Result<void> write_entry(zip_t* archive, const Entry& entry, const zip_stat_t& stat,
                         const std::filesystem::path& folder, std::uint64_t& budget) {
  const std::filesystem::path target = folder / entry.relative;
  // The system's refusal ("File name too long", say) says nothing of which entry it was.
  const Result<void> made = os::create_dir_all(entry.is_folder ? target : target.parent_path());
  if (!made) {
    return Error("archive entry `" + entry.name + "` cannot be written: " + made.error().message());
  }
  if (entry.is_folder) {
    return {};
  }
  return extract_entry(archive, entry, stat, folder, target, budget);
}

// A refused archive leaves nothing behind; the folder itself belongs to the caller.
void empty_folder(const std::filesystem::path& folder) {
  std::error_code error;
  for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end;
       it.increment(error)) {
    std::error_code ignored;
    std::filesystem::remove_all(it->path(), ignored);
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

  // Every name, size and CRC is read before the first byte is written.
  std::vector<Entry> entries;
  PARVANE_TRY_ASSIGN(entries, list_entries(archive.get()));
  if (entries.size() > kLargestArchiveEntryCount) {
    return Error("the archive holds more than " + std::to_string(kLargestArchiveEntryCount) +
                 " entries");
  }
  std::vector<zip_stat_t> stats;
  std::uint64_t declared_total = 0;
  for (const Entry& entry : entries) {
    PARVANE_TRY_ASSIGN(const zip_stat_t stat, declared(archive.get(), entry, entry.name));
    if (!entry.is_folder && stat.size > kLargestExtractionBytes - declared_total) {
      return Error("archive entry `" + entry.name +
                   "` would unpack the archive past the limit of " +
                   size_text(kLargestExtractionBytes));
    }
    declared_total += entry.is_folder ? 0 : stat.size;
    stats.push_back(stat);
  }
  std::uint64_t budget = kLargestExtractionBytes;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (Result<void> written = write_entry(archive.get(), entries[i], stats[i], folder, budget);
        !written) {
      empty_folder(folder);
      return written;
    }
  }
  return {};
}

}  // namespace parvane::update
