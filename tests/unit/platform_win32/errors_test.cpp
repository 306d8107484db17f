/*
 * Checks the text made from Windows error codes: the system's message, then " (os error N)" with
 * the code in decimal. Known codes, an unknown one and the thread's last error are covered.
 */
#include <gtest/gtest.h>
#include <windows.h>

#include "platform/os.hpp"

namespace parvane::os {
namespace {

// Wine words some system messages differently from Windows; either wording is the system's.
TEST(OsErrorText, IsTheSystemMessageWithoutItsLineEndThenTheCode) {
  struct Case {
    int code;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {ERROR_FILE_NOT_FOUND, {"The system cannot find the file specified.", "File not found."}},
      {ERROR_ACCESS_DENIED, {"Access is denied.", "Access denied."}},
      {WSAECONNREFUSED,
       {"No connection could be made because the target machine actively refused it.",
        "Connection refused."}},
  };
  for (const Case& c : cases) {
    const std::string text = os_error_text(c.code);
    const std::string suffix = " (os error " + std::to_string(c.code) + ")";
    // One exact match among the accepted wordings is enough. Because the whole text is compared, a
    // line end left over from the system message would fail it.
    bool matched = false;
    for (const std::string& message : c.messages) {
      matched = matched || text == message + suffix;
    }
    EXPECT_TRUE(matched) << text;
  }
}

TEST(OsErrorText, ACodeWithoutASystemMessageStillShowsTheCode) {
  // 0x20001234 is 536875572 in decimal, the form in which the code is shown.
  EXPECT_EQ(os_error_text(0x20001234), "Unknown error (os error 536875572)");
}

TEST(LastOsError, ReadsTheThreadsLastError) {
  ::SetLastError(ERROR_ACCESS_DENIED);
  // The error is read before anything else runs, since another system call could overwrite the
  // thread's last error.
  const std::string text = last_os_error().message();
  EXPECT_EQ(text, os_error_text(ERROR_ACCESS_DENIED));
}

}  // namespace
}  // namespace parvane::os
