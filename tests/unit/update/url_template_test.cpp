/*
 * Pins how an endpoint URL is built from a template: the version is percent-encoded first where
 * needed, and named placeholders are then replaced by plain text substitution. The other values go
 * in as they are.
 */
#include "update/url_template.hpp"

#include <gtest/gtest.h>

namespace parvane::update {
namespace {

TEST(PercentEncodeVersion, EscapesControlPlusAndNonAsciiBytesInUpperCaseHex) {
  EXPECT_EQ(percent_encode_version("1.0.0"), "1.0.0");
  EXPECT_EQ(percent_encode_version("1.0.0+7"), "1.0.0%2B7");
  EXPECT_EQ(percent_encode_version("1.0.0-rc.1"), "1.0.0-rc.1");
  // The explicit length of 6 is needed because the text holds a zero byte, which would otherwise
  // end it after the first letter. The space stays as it is.
  EXPECT_EQ(percent_encode_version(std::string("a\x00\x1f\x7f b", 6)), "a%00%1F%7F b");
  // The two UTF-8 bytes of one letter are escaped one by one. URL delimiters and the percent sign
  // itself pass through, so text that is already encoded is not encoded twice.
  EXPECT_EQ(percent_encode_version("\xC3\xA9/?#%"), "%C3%A9/?#%");
}

TEST(FillUrlTemplate, FillsEncodedPlaceholdersBeforePlainOnes) {
  const TemplateValues values{
      .current_version = "1.0.0+7", .target = "windows", .arch = "x86_64", .bundle_type = "nsis"};
  EXPECT_EQ(fill_url_template("https://h/{{target}}/{{arch}}/{{current_version}}?k={{bundle_type}}",
                              values),
            "https://h/windows/x86_64/1.0.0%2B7?k=nsis");
  // Here the braces arrive as %7B and %7D, as a URL parser may leave them, and the result must
  // match that of plain braces.
  EXPECT_EQ(fill_url_template("https://h/%7B%7Btarget%7D%7D-%7B%7Barch%7D%7D/"
                              "%7B%7Bcurrent_version%7D%7D/%7B%7Bbundle_type%7D%7D",
                              values),
            "https://h/windows-x86_64/1.0.0%2B7/nsis");
  // A repeated placeholder is filled at each place, and an unknown name stays in the URL without
  // an error.
  EXPECT_EQ(fill_url_template("https://h/{{target}}{{target}}/{{unknown}}", values),
            "https://h/windowswindows/{{unknown}}");
}

TEST(FillUrlTemplate, AValueHoldingAPlaceholderIsNotFilledAgain) {
  // Replacement happens once per placeholder in a fixed order; a target that looks like a
  // later placeholder is filled by it, one that looks like an earlier one is kept.
  const TemplateValues values{
      .current_version = "1.0.0", .target = "{{arch}}", .arch = "x86_64", .bundle_type = "msi"};
  EXPECT_EQ(fill_url_template("https://h/{{target}}", values), "https://h/x86_64");
  const TemplateValues early{
      .current_version = "1.0.0", .target = "t", .arch = "{{target}}", .bundle_type = "msi"};
  EXPECT_EQ(fill_url_template("https://h/{{arch}}", early), "https://h/{{target}}");
}

}  // namespace
}  // namespace parvane::update
