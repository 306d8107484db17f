/*
 * Checks how the text of an update feed becomes a FeedDocument, in two steps. parse_feed_json
 * reads the JSON and builds only the values the reader will look at, noting repeated keys on the
 * way; read_feed_document then turns that into typed fields or a refusal. A feed with a
 * `platforms` object is the static form and fills `platforms`; one without it is the dynamic form
 * and fills `release`. Further tests hold the memory cost near the size of the text and check that
 * skipped parts are still validated.
 */
#include "update/feed_document.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "large_json_text.hpp"
#include "support/peak_memory.hpp"

namespace parvane::update {
namespace {

// For texts that are valid JSON: the second step takes over the parsed document, so the first must
// have succeeded. Tests of broken text call parse_feed_json directly. With no list of kept
// platforms, all entries stay.
Result<FeedDocument> read(const std::string& text,
                          const std::optional<std::vector<std::string>>& kept_platforms = {}) {
  Result<JsonDocument> document = parse_feed_json(text, kept_platforms);
  EXPECT_TRUE(document.ok()) << text;
  return read_feed_document(std::move(document).value());
}

std::string message_for(const std::string& text,
                        const std::optional<std::vector<std::string>>& kept_platforms = {}) {
  const Result<FeedDocument> feed = read(text, kept_platforms);
  return feed.ok() ? "(accepted)" : feed.error().message();
}

TEST(FeedDocument, ReadsTheStaticFormWithDateAndNotes) {
  const Result<FeedDocument> feed = read(R"({
    "version": "v1.2.0", "notes": "Fixes", "pub_date": "2024-05-01T12:30:00+02:00",
    "platforms": {"windows-x86_64": {"signature": "s", "url": "https://h/a.exe", "x": 1}},
    "unknown": [1, 2]
  })");
  ASSERT_TRUE(feed.ok()) << feed.error().message();
  EXPECT_EQ(feed->version.to_string(), "1.2.0");
  EXPECT_EQ(feed->notes, "Fixes");
  // The time stays as written, 12:30, with the offset of +02:00 beside it as 120 minutes; it is
  // not converted to 10:30 UTC.
  EXPECT_EQ(feed->pub_date, (DateTime{2024, 5, 1, 12, 30, 0, 0, 120}));
  ASSERT_TRUE(feed->platforms.has_value());
  // The entry's unknown member `x` is ignored, just as the unknown top-level member is.
  EXPECT_EQ(feed->platforms->at("windows-x86_64"),
            (ReleaseFile{.url = "https://h/a.exe", .signature = "s"}));
  EXPECT_FALSE(feed->release.has_value());
}

TEST(FeedDocument, ReadsTheDynamicFormAndTheVersionUnderEitherName) {
  for (const char* version :
       {R"("version": "1.2.0")", R"("version": "vv1.2.0")", R"("name": "v1.2.0")"}) {
    // `name` is a second spelling of `version`, and any number of leading `v` letters shown here
    // is dropped. A null for notes or date counts as absent.
    const Result<FeedDocument> feed = read(std::string("{") + version +
                                           R"(, "url": "https://h/x", "signature": "s",
                                              "notes": null, "pub_date": null})");
    ASSERT_TRUE(feed.ok()) << version << ": " << feed.error().message();
    EXPECT_EQ(feed->version.to_string(), "1.2.0");
    EXPECT_EQ(feed->release, (ReleaseFile{.url = "https://h/x", .signature = "s"}));
    EXPECT_FALSE(feed->notes.has_value());
    EXPECT_FALSE(feed->pub_date.has_value());
  }
}

TEST(FeedDocument, AnEmptyPlatformsObjectIsStillTheStaticForm) {
  // The presence of the key decides the form, not its content. Without the empty object this text
  // would be read as the dynamic form and refused for its missing `url`.
  const Result<FeedDocument> feed = read(R"({"version": "1.0.0", "platforms": {}})");
  ASSERT_TRUE(feed.ok());
  EXPECT_TRUE(feed->platforms->empty());
}

TEST(FeedDocument, RefusesMalformedDocumentsWithTheReadersMessages) {
  struct Case {
    const char* text;
    const char* message;
  };
  // `version` and `name` fill the same field, so giving both is a duplicate even though the keys
  // differ. A known field given twice is refused, at the top and inside a platform entry, and no
  // value wins. A version needs three numbers, so `1.0` ends too early. Type errors name the kind
  // that was found, and for numbers the value as well.
  const Case cases[] = {
      {R"({"url": "https://h/x", "signature": "s"})", "missing field `version`"},
      {R"({"version": "1.0.0"})", "the `url` field was not set on the updater response"},
      {R"({"version": "1.0.0", "url": "https://h/x"})",
       "the `signature` field was not set on the updater response"},
      {R"({"version": "1.0.0", "version": "1.0.1", "platforms": {}})", "duplicate field `version`"},
      {R"({"version": "1.0.0", "name": "1.0.1", "platforms": {}})", "duplicate field `version`"},
      {R"({"version": "1.0.0", "notes": "a", "notes": "b", "platforms": {}})",
       "duplicate field `notes`"},
      {R"({"version": "1.0.0", "platforms": {"k": {"url": "https://h/x", "url": "https://h/y",
          "signature": "s"}}})",
       "duplicate field `url`"},
      {R"({"version": "1.0.0", "platforms": {"k": {"signature": "s"}}})", "missing field `url`"},
      {R"({"version": "1.0.0", "platforms": {"k": {"url": "https://h/x"}}})",
       "missing field `signature`"},
      {R"({"version": 1, "platforms": {}})", "invalid type: integer `1`, expected a string"},
      {R"({"version": "1.0.0", "notes": 5, "platforms": {}})",
       "invalid type: integer `5`, expected a string"},
      {R"({"version": "1.0.0", "platforms": []})", "invalid type: a sequence, expected a map"},
      {R"([1])", "invalid type: a sequence, expected struct RemoteRelease"},
      {R"({"version": "1.0", "platforms": {}})",
       "unexpected end of input while parsing patch version number"},
      {R"({"version": "1.0.0", "pub_date": "yesterday", "platforms": {}})",
       "invalid value for `pub_date`: the year must be 4 digits"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_for(c.text), c.message) << c.text;
  }
}

TEST(FeedDocument, ATopLevelUrlMustBeValidEvenInTheStaticForm) {
  // The static form takes its addresses from the platform entries, yet an unused top-level `url`
  // is still checked. Only part of the message is compared, as the URL parser's reason follows it.
  const std::string message = message_for(R"({"version": "1.0.0", "url": "not a url",
                                               "platforms": {}})");
  EXPECT_NE(message.find("invalid URL `not a url`"), std::string::npos) << message;
}

TEST(FeedDocument, RepeatedUnknownKeysAreIgnored) {
  EXPECT_EQ(message_for(R"({"version": "1.0.0", "x": 1, "x": 2, "platforms": {}})"), "(accepted)");
}

TEST(FeedDocument, OnlyTheValuesTheReaderLooksAtAreBuilt) {
  const Result<JsonDocument> document = parse_feed_json(
      R"({"version": "1.0.0", "statistics": [1, {"a": [2]}], "notes": {"deep": [3]},
          "platforms": {"k": {"url": "https://h/x", "extra": [4], "signature": "s"},
                        "*": {"url": "https://h/y", "signature": "t"}},
          "pub_date": [5]})");
  ASSERT_TRUE(document.ok()) << document.error().message();
  // `statistics` and `extra` are gone, for the reader does not know them. Where a known member
  // holds an object or array instead of a string, an empty one of the same kind stays, so `notes`
  // becomes {} and `pub_date` becomes []; the reader can then still name the wrong kind.
  EXPECT_EQ(document->value, nlohmann::ordered_json::parse(R"({
      "version": "1.0.0", "notes": {},
      "platforms": {"k": {"url": "https://h/x", "signature": "s"},
                    "*": {"url": "https://h/y", "signature": "t"}},
      "pub_date": []})"));
}

TEST(FeedDocument, ValuesPassedOverStillTellTheirKindAndKeepTheirRefusals) {
  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {R"({"version": "1.0.0", "platforms": [{"url": "https://h/x", "signature": "s"}]})",
       "invalid type: a sequence, expected a map"},
      {R"({"version": {"major": 1}, "platforms": {}})", "invalid type: a map, expected a string"},
      {R"({"version": "1.0.0", "platforms": {"k": [1, 2]}})",
       "invalid type: a sequence, expected struct ReleaseManifestPlatform"},
      {R"({"version": "1.0.0", "notes": 1.5, "platforms": {}})",
       "invalid type: floating point `1.5`, expected a string"},
      {R"({"version": "1.0.0", "x": {"url": 1, "url": 2}, "platforms": {"k": {"url": "https://h/x",
          "signature": "s", "v": 1, "v": 2}}})",
       "(accepted)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(message_for(c.text), c.message) << c.text;
  }
  // Text that is not JSON is refused wherever the fault is, built or not.
  for (const char* text : {R"({"version": "1.0.0", "statistics": [1, 2,]})",
                           R"({"version": "1.0.0", "x": "\ud800"})", R"({"version": "1.0.0"} x)"}) {
    // The three faults are a trailing comma inside a skipped array, half of a surrogate pair in a
    // skipped string, and text after the closing brace. Skipping a value therefore still means
    // parsing it.
    EXPECT_FALSE(parse_feed_json(text).ok()) << text;
  }
}

TEST(FeedDocument, EntriesNotAskedForAreCheckedAndDropped) {
  const std::vector<std::string> kept = {"k"};
  const Result<FeedDocument> feed = read(R"({"version": "1.0.0", "platforms": {
      "j": {"url": "https://h/j", "signature": "sj"}, "k": {"url": "https://h/k", "signature": "sk"}}})",
                                         kept);
  ASSERT_TRUE(feed.ok()) << feed.error().message();
  // Both entries are valid, but only `k` was asked for, so `j` is checked and then left out of the
  // result.
  EXPECT_EQ(*feed->platforms,
            (std::map<std::string, ReleaseFile>{{"k", {.url = "https://h/k", .signature = "sk"}}}));
  // Their refusals stay, and a key given twice still counts by its last entry.
  struct Case {
    const char* platforms;
    const char* message;
  };
  // In the first case `k` is faulty too, yet the message is about the missing `url` of `j`. In the
  // last two `j` comes twice: a faulty entry followed by a valid one is accepted, the reverse is
  // refused. A fault in a platform entry can therefore be final only once no later entry of that
  // name can follow.
  const Case cases[] = {
      {R"({"j": {"signature": "s"}, "k": 1})", "missing field `url`"},
      {R"({"j": {"url": "https://h/j"}})", "missing field `signature`"},
      {R"({"j": {"url": "https://h/j", "signature": 5}})",
       "invalid type: integer `5`, expected a string"},
      {R"({"j": {"url": "https://h/j", "url": "https://h/i", "signature": "s"}})",
       "duplicate field `url`"},
      {R"({"j": {"url": "https://h/j"}, "j": {"url": "https://h/j", "signature": "s"}})",
       "(accepted)"},
      {R"({"j": {"url": "https://h/j", "signature": "s"}, "j": {"signature": "s"}})",
       "missing field `url`"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        message_for(std::string(R"({"version": "1.0.0", "platforms": )") + c.platforms + "}", kept),
        c.message)
        << c.platforms;
  }
}

TEST(FeedDocument, ALargeFeedCostsLittleMoreThanItsText) {
  const std::string head =
      R"({"version": "1.2.0", "platforms": {"k": {"url": "https://h/k", "signature": "s"})";
  // What may be kept beside the text, as a share of it. Beyond the values the reader keeps,
  // a feed costs only the parser's few small buffers, whatever its shape: a tenth of the text
  // is far above those, and far below a copy of anything.
  struct Shape {
    std::string feed;
    double kept_beside_text;
  };
  const Shape shapes[] = {
      // Release notes as long as the text, with escapes: their value, decoded once, which is
      // about 0.62 of the text.
      {testing::large_json_text(
           head + R"(}, "notes": ")",
           [](int n) {
             return R"(Fixes \"item\" )" + std::to_string(n) + R"( \u00e9\ud83d\ude00)";
           },
           R"("})"),
       0.75},
      // Values under a member the reader does not look at: they are never built.
      {testing::large_json_text(
           head + R"(}, "statistics": [)", [](int n) { return "\"a" + std::to_string(n) + "\""; },
           "]}"),
       0.1},
      // Entries of platforms the check cannot use, a hundred thousand tiny ones: each is
      // checked, then dropped and forgotten.
      {testing::large_json_text(
           head + ",",
           [](int n) {
             // Each name is new, so anything remembered per entry would grow with the feed. An
             // entry with a five-digit number takes about 57 bytes, and a tenth of that is under
             // 6, less than a 64-bit pointer.
             return "\"p" + std::to_string(n) +
                    R"(": {"url": "https://h/p.tar.gz", "signature": "s"})";
           },
           "}}"),
       0.1},
      // One platform given again and again: its last entry counts.
      {testing::large_json_text(
           head + ",",
           [](int n) {
             // The name stays the same while the signature changes, so each entry replaces the one
             // before. Keeping the earlier ones would cost far more than a tenth of the text.
             return R"("p": {"url": "https://h/p.tar.gz", "signature": "s)" + std::to_string(n) +
                    "\"}";
           },
           "}}"),
       0.1},
  };
  for (const auto& [feed, kept_beside_text] : shapes) {
    // Started once the feed text exists, so it measures what parsing and reading add to it. Both
    // steps run inside read().
    const testing::PeakMemoryGrowth growth;
    const Result<FeedDocument> document = read(feed, std::vector<std::string>{"k"});
    ASSERT_TRUE(document.ok()) << document.error().message();
    EXPECT_EQ(document->platforms->size(), 1u);
    if (testing::kPeakMemoryIsTelling) {
      // Just the first 120 characters are printed on failure; that is enough to tell the shapes
      // apart without flooding the log.
      EXPECT_LT(static_cast<double>(growth.bytes()), kept_beside_text * feed.size())
          << feed.substr(0, 120);
    }
  }
}

TEST(FeedDocument, AKeyGivenAgainPastManyDroppedEntriesCountsByItsLastEntry) {
  std::string dropped;
  // These 100,000 entries lie between the two entries of `j`, so what is known about the first
  // must hold up, or be replaced correctly, however much is dropped in between.
  for (int n = 0; n < 100000; ++n) {
    dropped += "\"p" + std::to_string(n) + R"(": {"url": "https://h/p", "signature": "s"}, )";
  }
  const std::string valid = R"({"url": "https://h/j", "signature": "s"})";
  const std::string faulty = R"({"url": "https://h/j"})";
  // Lays out `k`, the first `j`, the dropped entries, then `k` and `j` once more. The two `k`
  // entries have different addresses, so the result tells which one was used.
  const auto feed = [&](const std::string& first_j, const std::string& last_j) {
    return R"({"version": "1.0.0", "platforms": {"k": {"url": "https://h/k1", "signature": "s"},
        "j": )" +
           first_j + ", " + dropped + R"("k": {"url": "https://h/k2", "signature": "s"},
        "j": )" +
           last_j + "}}";
  };
  // `j` is not among the kept names, but its last entry lacks the signature and still causes the
  // refusal. With the two swapped, the valid last entry makes up for the faulty first one.
  EXPECT_EQ(message_for(feed(valid, faulty), std::vector<std::string>{"k"}),
            "missing field `signature`");
  EXPECT_EQ(message_for(feed(faulty, valid), std::vector<std::string>{"k"}), "(accepted)");
  const Result<FeedDocument> both = read(feed(valid, valid), std::vector<std::string>{"k", "j"});
  ASSERT_TRUE(both.ok()) << both.error().message();
  // With both names kept, `k` has the address k2 from its second entry, so a later entry replaces
  // an earlier one among kept names as well.
  EXPECT_EQ(*both->platforms,
            (std::map<std::string, ReleaseFile>{{"k", {.url = "https://h/k2", .signature = "s"}},
                                                {"j", {.url = "https://h/j", .signature = "s"}}}));
}

TEST(JsonDocument, NotesRepeatedKeysAsPointers) {
  const Result<JsonDocument> document = parse_json_document(
      R"({"a": {"b/c": 1, "b/c": 2}, "l": [{"x": 1, "x": 2}], "a": 3, "a": 4})");
  ASSERT_TRUE(document.ok());
  // A slash inside a key is written ~1, as in JSON Pointer, so it is not taken for a separator. A
  // `*` takes the place of the array index. `a` occurs three times but is noted once, and the
  // repeat inside its first value stays noted although later values replace that one.
  EXPECT_EQ(document->repeated_keys, (std::set<std::string>{"/a/b~1c", "/l/*/x", "/a"}));
  EXPECT_FALSE(parse_json_document("{\"a\": ").ok());
}

}  // namespace
}  // namespace parvane::update
