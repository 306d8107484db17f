#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace parvane::testing {

struct ZipEntry {
  enum class Kind { file, folder, symbolic_link } kind = Kind::file;
  std::string name;     // stored exactly as given, whatever it holds
  std::string content;  // a file's bytes, or a link's target
  // A file of this many zero bytes instead of `content`, made as the archive is written and
  // never held: large entries that compress to almost nothing.
  std::uint64_t zeros = 0;
};

// What an archive says about one of its entries, in its local header and its central directory
// entry alike; left out, a value stays as it was.
struct DeclaredEntry {
  std::optional<std::uint32_t> size;  // the uncompressed size
  std::optional<std::uint32_t> crc;
};

// A real ZIP archive made with libzip, in the order given.
std::string make_zip(const std::vector<ZipEntry>& entries);

// Rewrites what `archive` declares for the entry `name`: an archive that lies about an entry,
// as a hostile one would. The archive must be one make_zip made (no data descriptors, no
// ZIP64 records).
void rewrite_declared(std::string& archive, const std::string& name, const DeclaredEntry& declared);

}  // namespace parvane::testing
