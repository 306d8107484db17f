#include "support/zip_archive.hpp"

#include <gtest/gtest.h>
#include <zip.h>

#include "support/temp_dir.hpp"

namespace parvane::testing {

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
    zip_source_t* source =
        zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
    const zip_int64_t index =
        zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
    EXPECT_GE(index, 0) << entry.name << ": " << zip_strerror(archive);
    if (entry.kind == ZipEntry::Kind::symbolic_link && index >= 0) {
      // Unix tools store a link as its target text with the link type in the mode bits.
      zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                       zip_uint32_t{0120777} << 16);
    }
  }
  EXPECT_EQ(zip_close(archive), 0) << zip_strerror(archive);
  return read_text(file);
}

}  // namespace parvane::testing
