// Behaviour of os.hpp that is the same on every platform; these tests run on Linux and, cross-
// built, under Wine.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include "platform/os.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using testing::read_text;
using testing::TempDir;
using testing::write_text;

TEST(OpenAppendShared, AppendsAndNeverTruncates) {
  TempDir dir;
  const fs::path log = dir / "app.log";
  write_text(log, "earlier\n");
  {
    // The inner block ends the life of both handles before the file is read back.
    Result<File> first = open_append_shared(log);
    ASSERT_TRUE(first.ok());
    // The two handles write in turn, and each line must land after the other's: a handle that kept
    // its own position from the start would overwrite text.
    Result<File> second = first->duplicate();
    ASSERT_TRUE(second.ok());
    ASSERT_TRUE(first->write_all("one\n").ok());
    ASSERT_TRUE(second->write_all("two\n").ok());
  }
  EXPECT_EQ(read_text(log), "earlier\none\ntwo\n");
  // Opening makes a missing file, but not a missing folder.
  EXPECT_FALSE(open_append_shared(dir / "no-folder" / "x.log").ok());
}

TEST(ReadFile, ReturnsEveryByteAndReportsAMissingFileWithTheSystemText) {
  TempDir dir;
  std::string bytes(10000, '\0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    // Since 7 and 256 have no common factor, the values run through all 256 bytes before they
    // repeat. Zero bytes, line ends and the like are therefore included, and reading as text or
    // stopping at a zero would show.
    bytes[i] = static_cast<char>(i * 7);
  }
  write_text(dir / "data", bytes);
  EXPECT_EQ(read_file(dir / "data").value(), bytes);
  Result<std::string> missing = read_file(dir / "missing");
  ASSERT_FALSE(missing.ok());
  // Only the code is compared, because the words differ between systems; 2 stands for a missing
  // file on both Linux and Windows.
  EXPECT_NE(missing.error().message().find(" (os error 2)"), std::string::npos)
      << missing.error().message();
}

TEST(ReplaceFileAtomically, ReplacesTheContentAndLeavesNoTemporaryFile) {
  TempDir dir;
  const fs::path key = dir / "app-encryption.key";
  // Longer than its replacement, so that writing over it in place without cutting it would leave a
  // tail of 16 characters behind.
  write_text(key, "an older and longer content");
  ASSERT_TRUE(replace_file_atomically(key, "new content", false).ok());
  EXPECT_EQ(read_text(key), "new content");
  ASSERT_TRUE(replace_file_atomically(dir / "fresh", "made", true).ok());
  EXPECT_EQ(read_text(dir / "fresh"), "made");
  // Exactly the two files made above; a temporary file left behind would be a third entry.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  EXPECT_FALSE(replace_file_atomically(dir / "no-folder" / "key", "x", false).ok());
}

TEST(CreateDirAll, MakesEveryMissingParentAndAcceptsAnExistingFolder) {
  TempDir dir;
  const fs::path nested = dir / "a" / "b" / "c";
  ASSERT_TRUE(create_dir_all(nested).ok());
  EXPECT_TRUE(fs::is_directory(nested));
  EXPECT_TRUE(create_dir_all(nested).ok());
  write_text(dir / "file", "x");
  // An existing path is accepted only if it is a folder: a file fails both as the target and, in
  // the next line, as a parent.
  EXPECT_FALSE(create_dir_all(dir / "file").ok());
  EXPECT_FALSE(create_dir_all(dir / "file" / "below").ok());
}

TEST(PathExists, CountsFilesAndFoldersAndNothingElse) {
  TempDir dir;
  write_text(dir / "file", "x");
  fs::create_directory(dir / "folder");
  EXPECT_TRUE(path_exists(dir / "file"));
  EXPECT_TRUE(path_exists(dir / "folder"));
  EXPECT_FALSE(path_exists(dir / "missing"));
  // Asking below a file is an error of its own in the system, not a plain "missing", and still has
  // to come out as false.
  EXPECT_FALSE(path_exists(dir / "file" / "below-a-file"));
}

TEST(PathText, RoundTripsNonAsciiNames) {
  // Characters of two, three and four bytes in UTF-8. The last lies outside the basic plane, so on
  // Windows it becomes a surrogate pair in the wide path and has to come back as one character.
  const std::string name = "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80";
  EXPECT_EQ(path_to_text(path_from_text(name)), name);
  TempDir dir;
  write_text(dir / path_from_text(name), "x");
  EXPECT_TRUE(path_exists(dir / path_from_text(name)));
}

TEST(FillRandom, FillsEveryByteAfreshOnEachCall) {
  // Both arrays start as zeros, so a call that wrote nothing would leave them equal, and one that
  // stopped halfway would leave the 32 zeros that are counted below.
  std::array<std::uint8_t, 64> first{};
  std::array<std::uint8_t, 64> second{};
  ASSERT_TRUE(fill_random(first).ok());
  ASSERT_TRUE(fill_random(second).ok());
  EXPECT_NE(first, second);
  // 64 random bytes hold a zero in their second half with probability 2^-256 of all being zero.
  EXPECT_NE(std::count(first.begin() + 32, first.end(), 0), 32);
}

TEST(RunOnJoinedThread, RunsTheBodyOnAnotherThreadAndWaitsForIt) {
  // Plain variables are enough for the two results: the body's thread is joined before they are
  // read, which orders its writes before these reads.
  std::thread::id body_thread;
  bool finished = false;
  // The body needs more stack than any default (1 MiB on Windows, 8 MiB on Linux) would give.
  ASSERT_TRUE(run_on_joined_thread("parvane-test", 24 * 1024 * 1024, [&] {
                body_thread = std::this_thread::get_id();
                // Volatile keeps the compiler from dropping the array or the writes to it. 16 MiB
                // of the 24 MiB asked for leaves room for the frames around the body.
                volatile char on_stack[16 * 1024 * 1024];
                on_stack[0] = 1;
                on_stack[sizeof on_stack - 1] = 2;
                finished = on_stack[0] + on_stack[sizeof on_stack - 1] == 3;
              }).ok());
  EXPECT_TRUE(finished);
  EXPECT_NE(body_thread, std::this_thread::get_id());
}

// Uses `bytes` of stack, touched at both ends.
template <std::size_t bytes>
bool fill_stack() {
  // The size is a template parameter because an array on the stack needs a constant length;
  // volatile makes the two writes really happen.
  volatile char on_stack[bytes];
  on_stack[0] = 1;
  on_stack[bytes - 1] = 2;
  return on_stack[0] + on_stack[bytes - 1] == 3;
}

TEST(RunWithStack, GivesTheBodyTheStackItAsksForOnWhicheverThread) {
  bool small = false;
  ASSERT_TRUE(run_with_stack("parvane-test", 2 * 1024 * 1024, [&] {
                // 1.5 MiB within the 2 MiB asked for: more than the Windows default, but less than
                // the Linux one, so both a stack that suffices and one that does not are covered.
                small = fill_stack<3 * 512 * 1024>();
              }).ok());
  EXPECT_TRUE(small);
  // More than any default stack (1 MiB on Windows, 8 MiB on Linux) would give.
  bool large = false;
  ASSERT_TRUE(run_with_stack("parvane-test", 24 * 1024 * 1024, [&] {
                large = fill_stack<16 * 1024 * 1024>();
              }).ok());
  EXPECT_TRUE(large);
}

TEST(RunWithStack, RunsOnAThreadOfItsOwnWhenTheCallersStackCannotGrow) {
  // Only the main thread's stack grows; the one of this thread has a fixed size.
  std::thread::id caller;
  std::thread::id body_thread;
  // A thread is started just to be the caller, as the test itself may be on the main thread.
  std::thread([&] {
    caller = std::this_thread::get_id();
    // A failed assertion returns only from this lambda, so the thread is still joined and the
    // comparison below still runs.
    ASSERT_TRUE(run_with_stack("parvane-test", 4 * 1024 * 1024, [&] {
                  body_thread = std::this_thread::get_id();
                }).ok());
  }).join();
  EXPECT_NE(body_thread, caller);
}

TEST(ProbeFreeLoopbackPort, ReturnsAPortThatCanBeBoundAgain) {
  Result<std::uint16_t> port = probe_free_loopback_port();
  ASSERT_TRUE(port.ok());
  EXPECT_NE(port.value(), 0);
  // Nothing may be listening on the port after the probe, so a connection that succeeds would mean
  // the probe had left its socket open.
  EXPECT_FALSE(tcp_connect_once("127.0.0.1", port.value()));
  // Text that cannot be read as an address counts as no connection and is not reported in another
  // way.
  EXPECT_FALSE(tcp_connect_once("not an address", port.value()));
}

}  // namespace
}  // namespace parvane::os
