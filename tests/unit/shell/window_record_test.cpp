/*
 * Checks how a window's size, place, maximized state and zoom are read from JSON text, and how
 * they travel through a file in the data folder. The parser forgives single values but not text
 * that is no object. Reading the file therefore has three outcomes: a record, success with no
 * record when the file is missing, or an error that says why it cannot be used.
 */
#include "shell/window_record.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "support/temp_dir.hpp"

namespace parvane::shell {
namespace {

namespace fs = std::filesystem;
using testing::TempDir;
using testing::write_text;

struct RecordCase {
  const char* name;
  // The JSON given to the parser; the fields after it are what must come out.
  const char* text;
  int width;
  int height;
  std::optional<std::pair<int, int>> position;
  bool maximized;
  double zoom;
};

class WindowRecordText : public ::testing::TestWithParam<RecordCase> {};

// Each value stands on its own: what cannot be used takes the first start's value.
TEST_P(WindowRecordText, KeepsWhatCanBeUsedAndTakesTheFirstStartsValueForTheRest) {
  const RecordCase& c = GetParam();
  Result<WindowRecord> record = parse_window_record(c.text);
  ASSERT_TRUE(record) << record.error().full_text();
  EXPECT_EQ(record->width, c.width);
  EXPECT_EQ(record->height, c.height);
  // Both must agree before either place is read below.
  ASSERT_EQ(record->position.has_value(), c.position.has_value());
  if (c.position) {
    EXPECT_EQ(record->position->x, c.position->first);
    EXPECT_EQ(record->position->y, c.position->second);
  }
  EXPECT_EQ(record->maximized, c.maximized);
  EXPECT_DOUBLE_EQ(record->zoom_level, c.zoom);
}

// Width and height are used or dropped together: a width of "900" in quotes also discards the good
// height of 700 and gives 1280 x 820, while the zoom of 1.1 beside it is kept. The place is a pair
// too, so x without y gives none. Negative coordinates such as -40 are valid, but -2000000000 is
// too far away. A number is not taken for a boolean, nor a string for a number.
INSTANTIATE_TEST_SUITE_P(
    Table, WindowRecordText,
    ::testing::Values(
        RecordCase{"Whole",
                   R"({"width":900,"height":700,"x":-40,"y":30,"maximized":true,"zoom":1.25})", 900,
                   700, std::pair{-40, 30}, true, 1.25},
        RecordCase{"EmptyObject", "{}", 1280, 820, std::nullopt, false, 1},
        RecordCase{"SizeNotANumber", R"({"width":"900","height":700,"zoom":1.1})", 1280, 820,
                   std::nullopt, false, 1.1},
        RecordCase{"SizeFractional", R"({"width":900.5,"height":700})", 1280, 820, std::nullopt,
                   false, 1},
        RecordCase{"SizeTooSmall", R"({"width":10,"height":700})", 1280, 820, std::nullopt, false,
                   1},
        RecordCase{"SizeTooLarge", R"({"width":900,"height":99999999999})", 1280, 820, std::nullopt,
                   false, 1},
        RecordCase{"HalfAPosition", R"({"width":900,"height":700,"x":5})", 900, 700, std::nullopt,
                   false, 1},
        RecordCase{"PositionFarAway", R"({"x":5,"y":-2000000000})", 1280, 820, std::nullopt, false,
                   1},
        RecordCase{"MaximizedNotABoolean", R"({"maximized":1})", 1280, 820, std::nullopt, false, 1},
        RecordCase{"ZoomOutOfRange", R"({"zoom":40})", 1280, 820, std::nullopt, false, 1},
        RecordCase{"ZoomNegative", R"({"zoom":-1})", 1280, 820, std::nullopt, false, 1},
        RecordCase{"ZoomNotANumber", R"({"zoom":"2"})", 1280, 820, std::nullopt, false, 1},
        RecordCase{"ZoomNull", R"({"zoom":null})", 1280, 820, std::nullopt, false, 1}),
    [](const auto& info) { return std::string(info.param.name); });

// Valid JSON of another kind, such as a list, a number or null, is refused with the same message
// as broken text. An empty object is accepted, as the table above shows.
TEST(WindowRecord, RefusesTextThatIsNoJsonObject) {
  for (const char* text :
       {"", " ", "garbage", "[1,2]", "1280", "{\"width\":", "\xff\xfe{}", "null"}) {
    Result<WindowRecord> record = parse_window_record(text);
    ASSERT_FALSE(record) << text;
    EXPECT_EQ(record.error().full_text(), "the window record is not a JSON object");
  }
}

TEST(WindowRecord, ComesBackAsItWasWrittenOwnerOnly) {
  TempDir data;
  // Each value differs from what an empty object yields, so a field lost in writing or reading
  // would show.
  const WindowRecord written{.width = 1000,
                             .height = 640,
                             .position = framework::LogicalPosition{12, -3},
                             .maximized = true,
                             .zoom_level = 0.67};
  ASSERT_TRUE(write_window_record(data.path(), written));
  Result<std::optional<WindowRecord>> found = read_window_record(data.path());
  // The result tells whether reading failed, the optional inside it whether there was a record;
  // both are checked before the record is used.
  ASSERT_TRUE(found) << found.error().full_text();
  ASSERT_TRUE(found.value());
  const WindowRecord& read = *found.value();
  EXPECT_EQ(read.width, 1000);
  EXPECT_EQ(read.height, 640);
  ASSERT_TRUE(read.position);
  EXPECT_EQ(read.position->x, 12);
  EXPECT_EQ(read.position->y, -3);
  EXPECT_TRUE(read.maximized);
  EXPECT_DOUBLE_EQ(read.zoom_level, 0.67);
  // The mask leaves out the set-id and sticky bits, so the rest must be exactly 0600.
  EXPECT_EQ(fs::status(data / kWindowRecordFileName).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);

  // Without a place, none comes back.
  ASSERT_TRUE(write_window_record(data.path(), WindowRecord{}));
  // The second write replaces the first record whole, so the earlier place of 12, -3 must not
  // survive.
  EXPECT_FALSE(read_window_record(data.path()).value()->position);
}

TEST(WindowRecord, IsNoneAtAFirstStartAndSaysWhyItCannotBeUsed) {
  TempDir data;
  // No file yet is an ordinary first start, not an error.
  Result<std::optional<WindowRecord>> first = read_window_record(data.path());
  ASSERT_TRUE(first);
  EXPECT_FALSE(first.value());

  // A folder under the record's name exists but cannot be read as a file, which sets it apart from
  // a missing record.
  fs::create_directory(data / kWindowRecordFileName);
  EXPECT_EQ(read_window_record(data.path()).error().message(), "the window record cannot be read");
  // The folder has to go before a file can be written under the same name.
  fs::remove(data / kWindowRecordFileName);

  // The message expected is that of a failed read, not of bad JSON, although 100000 opening braces
  // are no valid JSON either.
  write_text(data / kWindowRecordFileName, std::string(100000, '{'));
  EXPECT_EQ(read_window_record(data.path()).error().message(), "the window record cannot be read");
  // Short text is read without trouble, so the parser's own message comes back, with nothing added
  // to it.
  write_text(data / kWindowRecordFileName, "not json");
  EXPECT_EQ(read_window_record(data.path()).error().full_text(),
            "the window record is not a JSON object");
}

}  // namespace
}  // namespace parvane::shell
