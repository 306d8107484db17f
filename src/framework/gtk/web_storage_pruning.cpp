#include "framework/gtk/web_storage_pruning.hpp"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <system_error>

namespace parvane::framework::gtk {
namespace {

namespace fs = std::filesystem;

// WebKit's general storage folder: one folder per top-level origin, one per frame origin in
// it, named by salted hashes; each frame origin's folder says in its `origin` file whose it is.
constexpr const char* kOriginStorageFolder = "storage";
constexpr const char* kOriginRecordFile = "origin";
// A record holds two origins of a scheme, a host and a port; anything larger is not one.
constexpr std::size_t kMaxRecordBytes = 4096;
constexpr std::string_view kServerScheme = "http";
constexpr std::string_view kServerHost = "127.0.0.1";
// The folders the web view module names for localStorage and IndexedDB. WebKit keeps those
// there, not in the general storage folder, under the origin's identifier: "http_127.0.0.1_<port>"
// (a localStorage file with ".localstorage" after it, and SQLite's "-wal", "-shm" and
// "-journal" companions; an IndexedDB folder with exactly that name).
constexpr const char* kLocalStorageFolder = "localstorage";
constexpr const char* kIndexedDbFolder = "databases/indexeddb/v1";
constexpr std::string_view kLocalStorageSuffix = ".localstorage";

// Reads WebKit's persistent encoding: fixed-size values in little-endian byte order, strings as
// a 32-bit length, an 8-bit flag and the characters.
class RecordReader {
 public:
  explicit RecordReader(std::span<const unsigned char> bytes) : bytes_(bytes) {}

  std::optional<std::uint8_t> byte() {
    if (bytes_.empty()) {
      return std::nullopt;
    }
    const std::uint8_t value = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return value;
  }

  std::optional<std::uint32_t> u32() { return little_endian<std::uint32_t>(); }
  std::optional<std::uint16_t> u16() { return little_endian<std::uint16_t>(); }

  std::optional<bool> flag() {
    const std::optional<std::uint8_t> value = byte();
    if (!value || *value > 1) {
      return std::nullopt;
    }
    return *value == 1;
  }

  // Only 8-bit strings: a scheme and a host of ours are ASCII, and WebKit keeps those 8-bit.
  std::optional<std::string> latin1_string() {
    const std::optional<std::uint32_t> length = u32();
    const std::optional<bool> is_8bit = flag();
    if (!length || !is_8bit || !*is_8bit || *length > bytes_.size()) {
      return std::nullopt;
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data()), *length);
    bytes_ = bytes_.subspan(*length);
    return text;
  }

 private:
  template <class T>
  std::optional<T> little_endian() {
    if (bytes_.size() < sizeof(T)) {
      return std::nullopt;
    }
    T value = 0;
    for (std::size_t i = 0; i < sizeof(T); ++i) {
      value = static_cast<T>(value | static_cast<T>(bytes_[i]) << (8 * i));
    }
    bytes_ = bytes_.subspan(sizeof(T));
    return value;
  }

  std::span<const unsigned char> bytes_;
};

std::optional<std::string> read_origin(RecordReader& reader) {
  std::optional<std::string> scheme = reader.latin1_string();
  std::optional<std::string> host = reader.latin1_string();
  const std::optional<bool> has_port = reader.flag();
  if (!scheme || !host || !has_port || scheme->empty()) {
    return std::nullopt;
  }
  std::string origin = *scheme + "://" + *host;
  if (*has_port) {
    const std::optional<std::uint16_t> port = reader.u16();
    if (!port) {
      return std::nullopt;
    }
    origin += ":" + std::to_string(*port);
  }
  return origin;
}

std::optional<std::string> read_record_file(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) {
    return std::nullopt;
  }
  std::string bytes(kMaxRecordBytes + 1, '\0');
  file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  const auto read = static_cast<std::size_t>(file.gcount());
  if (read > kMaxRecordBytes) {
    return std::nullopt;
  }
  bytes.resize(read);
  return bytes;
}

bool is_server_origin(std::string_view origin) {
  const std::string prefix = std::string(kServerScheme) + "://" + std::string(kServerHost) + ":";
  return origin.starts_with(prefix);
}

bool is_kept(const std::string& origin, const std::vector<std::string>& kept_origins) {
  return std::find(kept_origins.begin(), kept_origins.end(), origin) != kept_origins.end();
}

// The server origin named by an origin identifier that opens `name` and is followed by one of
// `endings` ("" for nothing); nullopt for any other name.
std::optional<std::string> server_origin_of_identifier(
    std::string_view name, std::initializer_list<std::string_view> endings) {
  const std::string prefix = std::string(kServerScheme) + "_" + std::string(kServerHost) + "_";
  if (!name.starts_with(prefix)) {
    return std::nullopt;
  }
  name.remove_prefix(prefix.size());
  const std::size_t digits = std::min(name.find_first_not_of("0123456789"), name.size());
  if (digits == 0 || digits > 5 ||
      std::find(endings.begin(), endings.end(), name.substr(digits)) == endings.end()) {
    return std::nullopt;
  }
  return std::string(kServerScheme) + "://" + std::string(kServerHost) + ":" +
         std::string(name.substr(0, digits));
}

// Removes the entries of `folder` (not following links) whose names name a server origin that is
// not kept; the first failure is kept in `failure`.
void prune_named_entries(const fs::path& folder, std::initializer_list<std::string_view> endings,
                         const std::vector<std::string>& kept_origins,
                         std::optional<Error>& failure) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(folder, error))) {
    return;
  }
  for (const fs::directory_entry& entry : fs::directory_iterator(folder, error)) {
    const std::optional<std::string> origin =
        server_origin_of_identifier(entry.path().filename().string(), endings);
    if (!origin || is_kept(*origin, kept_origins)) {
      continue;
    }
    std::error_code removal;
    fs::remove_all(entry.path(), removal);
    if (removal && !failure) {
      failure = Error(entry.path().string() + ": " + removal.message());
    }
  }
}

// WebKit's general storage: a folder per top-level origin, named by a salted hash, with a
// folder per frame origin in it whose `origin` file says whose it is.
void prune_origin_storage(const fs::path& storage, const std::vector<std::string>& kept_origins,
                          std::optional<Error>& first_failure) {
  std::error_code error;
  if (!fs::is_directory(fs::symlink_status(storage, error))) {
    return;
  }
  for (const fs::directory_entry& top : fs::directory_iterator(storage, error)) {
    if (!top.is_directory(error) || top.is_symlink(error)) {
      continue;
    }
    std::size_t frames_left = 0;
    for (const fs::directory_entry& frame : fs::directory_iterator(top.path(), error)) {
      if (!frame.is_directory(error) || frame.is_symlink(error)) {
        ++frames_left;
        continue;
      }
      const std::optional<std::string> record = read_record_file(frame.path() / kOriginRecordFile);
      const std::optional<std::string> origin =
          record ? top_origin_of_storage_record(std::span(
                       reinterpret_cast<const unsigned char*>(record->data()), record->size()))
                 : std::nullopt;
      const bool stale = origin && is_server_origin(*origin) && !is_kept(*origin, kept_origins);
      if (!stale) {
        ++frames_left;
        continue;
      }
      std::error_code removal;
      fs::remove_all(frame.path(), removal);
      if (removal) {
        ++frames_left;
        if (!first_failure) {
          first_failure = Error(frame.path().string() + ": " + removal.message());
        }
      }
    }
    if (frames_left == 0) {
      fs::remove(top.path(), error);
    }
  }
}

}  // namespace

std::optional<std::string> top_origin_of_storage_record(std::span<const unsigned char> record) {
  RecordReader reader(record);
  std::optional<std::string> top = read_origin(reader);
  // The frame's origin must follow in full: a record that reads as one origin only, or as
  // something else, is not trusted.
  if (!top || !read_origin(reader)) {
    return std::nullopt;
  }
  return top;
}

Result<void> prune_web_storage(const fs::path& engine_data_dir,
                               const std::vector<std::string>& kept_origins) {
  std::optional<Error> first_failure;
  const std::string suffix(kLocalStorageSuffix);
  prune_named_entries(engine_data_dir / kLocalStorageFolder,
                      {suffix, suffix + "-wal", suffix + "-shm", suffix + "-journal"}, kept_origins,
                      first_failure);
  prune_named_entries(engine_data_dir / kIndexedDbFolder, {""}, kept_origins, first_failure);
  prune_origin_storage(engine_data_dir / kOriginStorageFolder, kept_origins, first_failure);
  if (first_failure) {
    return *first_failure;
  }
  return {};
}

}  // namespace parvane::framework::gtk
