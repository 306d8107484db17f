// A page's link reaches the user's default handler with the exact address, and nothing but a
// web or mail address reaches it at all.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>

#include "platform/os.hpp"
#include "support/child_process.hpp"
#include "support/scoped_env.hpp"
#include "support/temp_dir.hpp"

namespace parvane::os {
namespace {

using namespace std::chrono_literals;
using testing::read_text;
using testing::TempDir;
using testing::write_text;

// Puts a recording script in the place of the real handler, so that a test can read which
// arguments were passed and whether anything was started at all.
class OpenWithDefaultHandler : public ::testing::Test {
 protected:
  OpenWithDefaultHandler() {
    // A recording xdg-open, first on PATH, after an entry that is not a folder.
    const fs::path opener = bin_ / "xdg-open";
    // printf repeats its format for each argument, so the record is the argument count followed by
    // the arguments, each closed by a bar. One address gives "1|address|"; an address split at its
    // space would give a larger count.
    write_text(opener, "#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" >> \"$OPENED_RECORD\"\n");
    ::chmod(opener.c_str(), 0755);
    // The missing folder comes first so that the search has to go past an entry it cannot use
    // before it finds the script.
    env_.set("PATH", (root_ / "missing").string() + ":" + bin_.string() + ":" +
                         env_var("PATH").value_or("/usr/bin:/bin"));
    env_.set("OPENED_RECORD", record_.string());
  }

  // The script runs as a process of its own, so its record is waited for; without a record after
  // the full wait the result is empty.
  std::string opened_after(std::chrono::milliseconds wait) {
    testing::wait_until([&] { return fs::exists(record_); }, wait);
    return fs::exists(record_) ? read_text(record_) : "";
  }

  // The two paths below are built from this folder, so it has to stay declared before them.
  TempDir root_;
  fs::path bin_ = root_ / "bin";
  fs::path record_ = root_ / "opened";
  testing::ScopedEnv env_;
};

TEST_F(OpenWithDefaultHandler, HandsWebAndMailAddressesOnExactlyAsOneArgument) {
  // Upper-case scheme, space, both kinds of quote, ampersand and semicolon: a shell anywhere on
  // the way would change or split this text.
  const std::string address = "HTTPS://example.com/a b?x=\"1\"&y='2'; rm -rf ~ #frag";
  ASSERT_TRUE(open_with_default_handler(address));
  EXPECT_EQ(opened_after(10s), "1|" + address + "|");
  // The wait ends as soon as the record exists and the script appends to it, so the old record has
  // to go before the second address.
  fs::remove(record_);
  ASSERT_TRUE(open_with_default_handler("mailto:someone@example.com"));
  EXPECT_EQ(opened_after(10s), "1|mailto:someone@example.com|");
}

TEST_F(OpenWithDefaultHandler, RefusesEverythingElseAndStartsNothing) {
  for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "/usr/bin/xterm",
                              "-e xterm", "x-scheme://run", "", "ftp://example.com/"}) {
    SCOPED_TRACE(address);
    const Result<void> opened = open_with_default_handler(address);
    ASSERT_FALSE(opened);
    EXPECT_EQ(opened.error().full_text(), "not a web or mail address");
  }
  // One look after the loop covers every address, since all would write to the same record. Here
  // the whole half second passes, as nothing is expected to appear.
  EXPECT_EQ(opened_after(500ms), "");
}

TEST_F(OpenWithDefaultHandler, SaysSoWhenNoHandlerIsOnPath) {
  // Replaces the PATH of the fixture, script included. The address itself is acceptable, so the
  // error can only come from the search for the handler.
  env_.set("PATH", (root_ / "missing").string());
  const Result<void> opened = open_with_default_handler("https://example.com/");
  ASSERT_FALSE(opened);
  EXPECT_EQ(opened.error().full_text(), "xdg-open is not on PATH");
}

}  // namespace
}  // namespace parvane::os
