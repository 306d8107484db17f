/*
 * Checks the path functions first by direct calls and then through the commands a page uses to
 * reach them. The direct tests pass the path style as an argument, so POSIX and Windows rules are
 * both covered in one run whatever the host is. The last test builds a bridge for each platform
 * descriptor, registers the path commands with fixed base directories and a fixed working
 * directory, and sends requests to it. There the style comes from the bridge's settings, and one
 * input can give two different answers.
 */
#include "bridge/path_operations.hpp"

#include <gtest/gtest.h>

#include <array>

#include "bridge_fixture.hpp"

namespace parvane::bridge {
namespace {

constexpr PathStyle kPosix = PathStyle::posix;
constexpr PathStyle kWindows = PathStyle::windows;

TEST(PathOperations, NormalizeAndIsAbsolute) {
  struct Case {
    PathStyle style;
    std::string_view path;
    std::string_view normalized;
    bool absolute;
  };
  // In "/a/./b/../c/" the dot goes, ".." removes "b" and the trailing slash is dropped, leaving
  // "/a/c". A ".." at a root has nothing to remove, so "/../x" becomes "/x" and "C:\.." stays
  // "C:\", while a relative path keeps a leading "..". An empty result turns into ".". On Windows
  // a path is absolute only with both a drive and a root, or with a share or "\\?\" prefix:
  // "C:a\b" and "\a\b" each lack one half.
  const std::array<Case, 16> cases{{
      {kPosix, "/a/./b/../c/", "/a/c", true},
      {kPosix, "a//b", "a/b", false},
      {kPosix, "../x/..", "..", false},
      {kPosix, "/../x", "/x", true},
      {kPosix, "", ".", false},
      {kPosix, "./", ".", false},
      {kPosix, "C:\\x", "C:\\x", false},
      {kWindows, "C:\\a\\..\\b/c", "C:\\b\\c", true},
      {kWindows, "C:a\\b", "C:a\\b", false},
      {kWindows, "\\a\\b", "\\a\\b", false},
      {kWindows, "\\\\server\\share\\x\\..", "\\\\server\\share", true},
      {kWindows, "\\\\?\\C:\\a\\.\\b", "\\\\?\\C:\\a\\b", true},
      {kWindows, "a/b\\..\\c", "a\\c", false},
      {kWindows, "C:\\..", "C:\\", true},
      {kWindows, "/x", "\\x", false},
      {kWindows, "", ".", false},
  }};
  for (const Case& c : cases) {
    EXPECT_EQ(normalize_path(c.path, c.style), c.normalized) << c.path;
    EXPECT_EQ(path_is_absolute(c.path, c.style), c.absolute) << c.path;
  }
}

TEST(PathOperations, JoinAndResolve) {
  EXPECT_EQ(join_paths({"a", "b/../c", "d"}, kPosix), "a/c/d");
  // An absolute part discards what was collected before it, so "a" is gone from the result.
  EXPECT_EQ(join_paths({"a", "/abs", "x"}, kPosix), "/abs/x");
  EXPECT_EQ(join_paths({}, kPosix), ".");
  EXPECT_EQ(join_paths({"C:\\Users", "me", "..\\you"}, kWindows), "C:\\Users\\you");
  // A part with a root but no drive replaces the directories and keeps the drive it was joined to;
  // a part with its own drive, as in the next check, replaces both.
  EXPECT_EQ(join_paths({"C:\\Users", "\\Windows"}, kWindows), "C:\\Windows");
  EXPECT_EQ(join_paths({"C:\\Users", "D:\\data"}, kWindows), "D:\\data");
  EXPECT_EQ(resolve_paths("/home/me", {"docs", "../pics"}, kPosix), "/home/me/pics");
  EXPECT_EQ(resolve_paths("/home/me", {"/etc", "x"}, kPosix), "/etc/x");
  // With no parts to add, the base itself is the result.
  EXPECT_EQ(resolve_paths("/home/me", {}, kPosix), "/home/me");
  EXPECT_EQ(resolve_paths("C:\\work", {"a"}, kWindows), "C:\\work\\a");
}

TEST(PathOperations, BasenameDirnameExtname) {
  EXPECT_EQ(*path_basename("/a/b.txt", "", kPosix), "b.txt");
  EXPECT_EQ(*path_basename("/a/b.txt", ".txt", kPosix), "b");
  EXPECT_EQ(*path_basename("/a/b/", "", kPosix), "b");
  EXPECT_EQ(*path_basename("C:\\a\\b.txt", "", kWindows), "b.txt");
  // Under POSIX rules a backslash is an ordinary character, so the whole text is one file name.
  EXPECT_EQ(*path_basename("C:\\a\\b.txt", "", kPosix), "C:\\a\\b.txt");
  // A root has no last name, and neither does a path ending in "..", so both give an error instead
  // of an empty string.
  EXPECT_EQ(path_basename("/", "", kPosix).error().message(), "Couldn't get the basename");
  EXPECT_EQ(path_basename("a/..", "", kPosix).error().message(), "Couldn't get the basename");

  EXPECT_EQ(*path_dirname("/a/b.txt", kPosix), "/a");
  EXPECT_EQ(*path_dirname("/a", kPosix), "/");
  // A single relative name has "." as its parent; only the root, two checks below, has none.
  EXPECT_EQ(*path_dirname("a", kPosix), ".");
  EXPECT_EQ(*path_dirname("C:\\a\\b", kWindows), "C:\\a");
  EXPECT_EQ(path_dirname("/", kPosix).error().message(), "Couldn't get the parent directory");

  // The extension starts after the last dot and comes without it. A dot that begins the name, as
  // in ".bashrc", does not start an extension.
  EXPECT_EQ(*path_extname("/a/b.tar.gz", kPosix), "gz");
  EXPECT_EQ(path_extname("/a/.bashrc", kPosix).error().message(),
            "Couldn't get the extension of the file");
  EXPECT_EQ(path_extname("/a/b", kPosix).error().message(),
            "Couldn't get the extension of the file");
}

TEST(PathPlugin, UsesTheRulesOfTheBridgesPlatform) {
  for (const appdef::PlatformDescriptor* platform :
       {&appdef::linux_platform(), &appdef::windows_platform()}) {
    // The platform is fixed when a bridge is built, so each pass needs a bridge of its own.
    Bridge bridge(
        BridgeSettings{.permissions = appdef::shipped_permission_set(),
                       .platform = *platform,
                       .invoke_key = InvokeKey::from_text(std::string(testing::kTestKey))});
    bridge.connect_pages(std::make_shared<testing::RecordingPageHost>());
    const bool windows = platform->path_style == kWindows;
    add_path_commands(bridge,
                      {{"AppData", windows ? "C:\\Users\\me\\AppData" : "/home/me/.local/share"}},
                      windows ? "C:\\work" : "/work");
    // Returns the parsed body without looking at the status header, so an error text and a
    // successful string are compared in the same way below. The slot is read right after the call,
    // which relies on these commands answering before serve_bridge_request returns.
    const auto call = [&](std::string_view command, const Json& args) {
      testing::ResponseSlot slot;
      bridge.serve_bridge_request(
          testing::BridgeFixture::request("plugin%3Apath%7C" + std::string(command), args.dump(),
                                          platform->app_origin()),
          slot.responder());
      return Json::parse(slot.response->body);
    };
    const std::string sep(platform->path_separator);
    EXPECT_EQ(call("join", {{"paths", {"a", "b"}}}), "a" + sep + "b");
    EXPECT_EQ(call("resolve", {{"paths", {"x"}}}), windows ? "C:\\work\\x" : "/work/x");
    EXPECT_EQ(call("resolve_directory", {{"directory", "AppData"}, {"path", "db"}}),
              windows ? "C:\\Users\\me\\AppData\\db" : "/home/me/.local/share/db");
    EXPECT_EQ(call("resolve_directory", {{"directory", "Nowhere"}}),
              "unknown base directory `Nowhere`");
    EXPECT_EQ(call("is_absolute", {{"path", "C:\\x"}}), windows);
    // On Windows the name is "b.txt" and loses ".txt". On Linux the name is all of "a\b.txt", so
    // "a\b" remains.
    EXPECT_EQ(call("basename", {{"path", "a\\b.txt"}, {"ext", ".txt"}}), windows ? "b" : "a\\b");
    // Windows rules also accept forward slashes and write them back as backslashes.
    EXPECT_EQ(call("dirname", {{"path", "/a/b"}}), windows ? "\\a" : "/a");
    EXPECT_EQ(call("extname", {{"path", "a.md"}}), "md");
    EXPECT_EQ(call("normalize", {{"path", "a/./b"}}), "a" + sep + "b");
    // Only the beginning of the text is compared, since the rest is the argument reader's own
    // wording; rfind from position 0 can match nowhere else.
    EXPECT_EQ(call("join", {{"paths", "a"}})
                  .get<std::string>()
                  .rfind("invalid args `paths` for command `join`: ", 0),
              0u);
  }
}

}  // namespace
}  // namespace parvane::bridge
