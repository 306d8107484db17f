/*
 * Builds zip archives with libzip and can afterwards change what they declare about an entry.
 * make_zip writes a scratch file, adds the entries and returns the file's bytes; long runs of
 * zeros come from a callback source, so they are never held whole. rewrite_declared then patches
 * the CRC and size in both headers of an entry and leaves its data as it was.
 */
#include "support/zip_archive.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include <algorithm>
#include <cstring>

#include "support/temp_dir.hpp"

namespace parvane::testing {
namespace {

// State of one zeros_source: total is fixed, left is what the current pass still has to give.
// make_zip allocates it, and the ZIP_SOURCE_FREE command deletes it.
struct ZerosSource {
  explicit ZerosSource(std::uint64_t size) : total(size) { zip_error_init(&error); }
  ~ZerosSource() { zip_error_fini(&error); }
  std::uint64_t total = 0;
  std::uint64_t left = 0;
  zip_error_t error;
};

// A source of `left` zero bytes for libzip, read once.
zip_int64_t zeros_source(void* user, void* data, zip_uint64_t length, zip_source_cmd_t command) {
  auto* state = static_cast<ZerosSource*>(user);
  switch (command) {
    case ZIP_SOURCE_OPEN:
      state->left = state->total;
      return 0;
    case ZIP_SOURCE_READ: {
      // With 5 bytes left and room for 8192, this read gives 5 and the next gives 0, which libzip
      // takes as the end of the data.
      const zip_uint64_t count = std::min<zip_uint64_t>(length, state->left);
      std::memset(data, 0, count);
      state->left -= count;
      return static_cast<zip_int64_t>(count);
    }
    case ZIP_SOURCE_CLOSE:
      return 0;
    case ZIP_SOURCE_STAT: {
      auto* stat = static_cast<zip_stat_t*>(data);
      zip_stat_init(stat);
      stat->size = state->total;
      // libzip reads only the fields whose bits are set in valid.
      stat->valid |= ZIP_STAT_SIZE;
      return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_FREE:
      delete state;
      return 0;
    case ZIP_SOURCE_SUPPORTS:
      // The list ends at -1. No seek command is offered, so libzip can only read this source from
      // start to end.
      return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE,
                                            ZIP_SOURCE_STAT, ZIP_SOURCE_FREE, ZIP_SOURCE_ERROR,
                                            ZIP_SOURCE_SUPPORTS, -1);
    case ZIP_SOURCE_ERROR:
      return zip_error_to_data(&state->error, data, length);
    default:
      return -1;
  }
}

// Zip fields are little-endian: 0x11223344 is stored as 44 33 22 11.
void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) {
    bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
  }
}

std::uint16_t get_u16(const std::string& bytes, std::size_t at) {
  // The casts keep a byte of 0x80 or more from being sign-extended. Bytes 34 12 give 0x1234.
  return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                    static_cast<unsigned char>(bytes[at + 1]) << 8);
}

}  // namespace

// Overwrites fields in place without changing the archive's length, so the offsets stored in it
// stay valid. A field not set in declared keeps its value.
void rewrite_declared(std::string& archive, const std::string& name,
                      const DeclaredEntry& declared) {
  // Local file headers ("PK\3\4"): CRC at 14, uncompressed size at 22, name length at 26,
  // name at 30. Central directory entries ("PK\1\2"): CRC at 16, size at 24, name length at
  // 28, name at 46.
  struct Layout {
    std::string signature;
    std::size_t crc, size, name_length, name;
  };
  const Layout layouts[] = {{std::string("PK\3\4", 4), 14, 22, 26, 30},
                            {std::string("PK\1\2", 4), 16, 24, 28, 46}};
  int rewritten = 0;
  for (const Layout& layout : layouts) {
    for (std::size_t at = archive.find(layout.signature); at != std::string::npos;
         at = archive.find(layout.signature, at + 1)) {
      // The signature bytes can also turn up inside entry data, so a hit counts only when the name
      // and its length match. The bounds check comes first because compare throws when it starts
      // past the end.
      if (at + layout.name > archive.size() ||
          archive.compare(at + layout.name, get_u16(archive, at + layout.name_length), name) != 0 ||
          get_u16(archive, at + layout.name_length) != name.size()) {
        continue;
      }
      if (declared.crc) {
        put_u32(archive, at + layout.crc, *declared.crc);
      }
      if (declared.size) {
        put_u32(archive, at + layout.size, *declared.size);
      }
      ++rewritten;
    }
  }
  // One local header and one central directory entry are expected.
  EXPECT_EQ(rewritten, 2) << "entry " << name << " not found in both places";
}

std::string make_zip(const std::vector<ZipEntry>& entries) {
  TempDir scratch;
  const fs::path file = scratch / "archive.zip";
  int error = 0;
  zip_t* archive = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  if (archive == nullptr) {
    ADD_FAILURE() << "zip_open failed: " << error;
    return {};
  }
  for (const ZipEntry& entry : entries) {
    if (entry.kind == ZipEntry::Kind::folder) {
      EXPECT_GE(zip_dir_add(archive, entry.name.c_str(), ZIP_FL_ENC_UTF_8), 0) << entry.name;
      continue;
    }
    // The content is not copied (the last argument 0 also leaves its ownership here), so entries
    // must stay alive until zip_close.
    zip_source_t* source =
        entry.zeros > 0 ? zip_source_function(archive, &zeros_source, new ZerosSource(entry.zeros))
                        : zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index =
        zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
    // The mode belongs in the upper 16 bits of the attributes: 0120777 is link type 0120000 with
    // permissions 0777.
    if (entry.kind == ZipEntry::Kind::symbolic_link && index >= 0) {
      // Unix tools store a link as its target text with the link type in the mode bits.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t{0120777} << 16);
    }
  }
  // libzip reads the sources and writes the archive here, so the file can be read only afterwards.
  EXPECT_EQ(zip_close(archive), 0) << zip_strerror(archive);
  return read_text(file);
}

}  // namespace parvane::testing
