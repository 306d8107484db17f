#include "framework/gtk/web_storage_pruning.hpp"

#include <gtest/gtest.h>

#include <set>

#include "support/temp_dir.hpp"

namespace parvane::framework::gtk {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

using Bytes = std::vector<unsigned char>;

// One origin in WebKit's persistent encoding, as its `origin` files hold them.
void append_origin(Bytes& out, const std::string& scheme, const std::string& host,
                   std::optional<std::uint16_t> port) {
  // Each text is a four-byte length, lowest byte first, then a flag for the character width, then
  // the characters: "http" becomes 4, 0, 0, 0, 1 and its four letters.
  for (const std::string* text : {&scheme, &host}) {
    const auto length = static_cast<std::uint32_t>(text->size());
    for (int i = 0; i < 4; ++i) {
      out.push_back(static_cast<unsigned char>(length >> (8 * i)));
    }
    out.push_back(1);  // 8-bit characters
    out.insert(out.end(), text->begin(), text->end());
  }
  // Without a port the origin ends at this zero flag. Otherwise two bytes follow, low byte first:
  // 45515 is 0xb1cb and is written as cb, b1.
  out.push_back(port ? 1 : 0);
  if (port) {
    out.push_back(static_cast<unsigned char>(*port & 0xff));
    out.push_back(static_cast<unsigned char>(*port >> 8));
  }
}

// A record is two origins back to back; here both are the same one, as in the bytes captured in
// the next test.
Bytes record_of(const std::string& scheme, const std::string& host,
                std::optional<std::uint16_t> port) {
  Bytes record;
  append_origin(record, scheme, host, port);
  append_origin(record, scheme, host, port);
  return record;
}

TEST(WebStorageRecord, ReadsTheTopOriginOfWhatWebKitWrites) {
  // Written by WebKitGTK 2.50 for a page of http://127.0.0.1:45515.
  const Bytes seen = {0x04, 0,   0,   0,   1,   'h', 't', 't', 'p', 0x09, 0,    0,    0,
                      1,    '1', '2', '7', '.', '0', '.', '0', '.', '1',  0x01, 0xcb, 0xb1,
                      0x04, 0,   0,   0,   1,   'h', 't', 't', 'p', 0x09, 0,    0,    0,
                      1,    '1', '2', '7', '.', '0', '.', '0', '.', '1',  0x01, 0xcb, 0xb1};
  EXPECT_EQ(top_origin_of_storage_record(seen), "http://127.0.0.1:45515");
  EXPECT_EQ(top_origin_of_storage_record(record_of("https", "example.com", std::nullopt)),
            "https://example.com");

  Bytes sixteen_bit = record_of("http", "127.0.0.1", 80);
  // Byte 4 is the width flag right after the first length: 0 marks 16-bit characters, and 7 is no
  // known value.
  sixteen_bit[4] = 0;
  Bytes bad_flag = record_of("http", "127.0.0.1", 80);
  bad_flag[4] = 7;
  Bytes too_long = record_of("http", "127.0.0.1", 80);
  // This turns the length 4 into 255, far past the end of a record of 52 bytes.
  too_long[0] = 0xff;
  // One origin takes 26 bytes here: 9 for the scheme, 14 for the host and 3 for the port.
  const Bytes one_origin(seen.begin(), seen.begin() + 26);
  // The whole record has to parse: losing only the last byte, or the entire second origin, gives
  // nullopt although the first origin is intact.
  for (const Bytes& unreadable : {Bytes{}, Bytes(seen.begin(), seen.end() - 1), one_origin,
                                  sixteen_bit, bad_flag, too_long}) {
    EXPECT_EQ(top_origin_of_storage_record(unreadable), std::nullopt);
  }
}

// A set makes the comparison independent of the order in which the directory is listed, which is
// unspecified.
std::set<std::string> names_in(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  return names;
}

TEST(PruneWebStorage, RemovesOnlyTheServerOriginsThatAreNotKept) {
  TempDir data;
  // Ports 4002 and 4003 must go along with their -wal, -shm and -journal files, even a journal
  // whose main file is absent. Another scheme or host, a .bak ending, an empty port or a missing
  // extension keeps a file.
  const std::set<std::string> local_storage = {
      "http_127.0.0.1_4001.localstorage",
      "http_127.0.0.1_4001.localstorage-wal",
      "http_127.0.0.1_4002.localstorage",
      "http_127.0.0.1_4002.localstorage-shm",
      "http_127.0.0.1_4002.localstorage-wal",
      "http_127.0.0.1_4003.localstorage-journal",
      "https_127.0.0.1_4002.localstorage",
      "http_localhost_4002.localstorage",
      "http_127.0.0.1_4002.localstorage.bak",
      "http_127.0.0.1_.localstorage",
      "http_127.0.0.1_4002",
  };
  for (const std::string& name : local_storage) {
    write_text(data / "localstorage" / name, "x");
  }
  for (const char* name : {"http_127.0.0.1_4001", "http_127.0.0.1_4002", "http_localhost_4002",
                           "http_127.0.0.1_4002.old"}) {
    write_text(data / "databases/indexeddb/v1" / name / "hash/IndexedDB.sqlite3", "x");
  }
  // The folder names are free labels, since the origin is taken from the record inside.
  const auto write_record = [&](const std::string& top, const std::string& frame,
                                const Bytes& record) {
    write_text(data / "storage" / top / frame / "origin",
               std::string(record.begin(), record.end()));
  };
  write_record("kept", "a", record_of("http", "127.0.0.1", 4001));
  write_record("stale", "a", record_of("http", "127.0.0.1", 4002));
  write_record("stale", "b", record_of("http", "127.0.0.1", 4002));
  write_record("other-host", "a", record_of("http", "localhost", 4002));
  write_record("unreadable", "a", Bytes{1, 2, 3});
  // Only the first frame is known to be stale; the empty record of the second cannot be read, so
  // that frame stays and keeps its parent folder. In "stale" both frames go, and the parent goes
  // with them.
  write_record("mixed", "a", record_of("http", "127.0.0.1", 4003));
  write_record("mixed", "b", Bytes{});
  // A plain file between the folders has to survive too.
  write_text(data / "storage" / "salt", "salt");

  // Origins to keep are written just as top_origin_of_storage_record returns them, port included.
  ASSERT_TRUE(prune_web_storage(data.path(), {"http://127.0.0.1:4001"}));

  EXPECT_EQ(names_in(data / "localstorage"),
            (std::set<std::string>{
                "http_127.0.0.1_4001.localstorage", "http_127.0.0.1_4001.localstorage-wal",
                "https_127.0.0.1_4002.localstorage", "http_localhost_4002.localstorage",
                "http_127.0.0.1_4002.localstorage.bak", "http_127.0.0.1_.localstorage",
                "http_127.0.0.1_4002"}));
  EXPECT_EQ(names_in(data / "databases/indexeddb/v1"),
            (std::set<std::string>{"http_127.0.0.1_4001", "http_localhost_4002",
                                   "http_127.0.0.1_4002.old"}));
  EXPECT_EQ(names_in(data / "storage"),
            (std::set<std::string>{"salt", "kept", "other-host", "unreadable", "mixed"}));
  EXPECT_EQ(names_in(data / "storage" / "mixed"), std::set<std::string>{"b"});
}

// Neither a missing folder nor an empty one counts as a failure, even with nothing listed to keep.
TEST(PruneWebStorage, AnEngineFolderWithoutStorageIsFine) {
  TempDir data;
  EXPECT_TRUE(prune_web_storage(data / "missing", {}));
  EXPECT_TRUE(prune_web_storage(data.path(), {}));
}

}  // namespace
}  // namespace parvane::framework::gtk
