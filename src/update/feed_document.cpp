#include "update/feed_document.hpp"

#include <algorithm>
#include <array>
#include <string_view>

#include "platform/result.hpp"
#include "platform/url.hpp"
#include "update/json_read.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

bool was_repeated(const JsonDocument& document, const std::string& pointer) {
  return std::ranges::find(document.repeated_keys, pointer) != document.repeated_keys.end();
}

// A member that is absent or null counts as not given.
Json* optional_member(Json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

Result<void> refuse_repeats(const JsonDocument& document, const std::string& object_pointer,
                            std::initializer_list<const char*> fields) {
  for (const char* field : fields) {
    if (was_repeated(document, object_pointer + "/" + field)) {
      return Error(std::string("duplicate field `") + field + "`");
    }
  }
  return {};
}

Result<std::string> read_url(Json& value) {
  std::string url;
  PARVANE_TRY_ASSIGN(url, take_string(value));
  PARVANE_TRY(url_scheme(url));
  return url;
}

Result<ReleaseFile> read_platform_entry(const JsonDocument& document, const std::string& key,
                                        Json& value) {
  if (!value.is_object()) {
    return invalid_type(value, "struct ReleaseManifestPlatform");
  }
  PARVANE_TRY(
      refuse_repeats(document, "/platforms/" + json_pointer_segment(key), {"url", "signature"}));
  ReleaseFile file;
  const auto url = value.find("url");
  if (url == value.end()) {
    return Error("missing field `url`");
  }
  PARVANE_TRY_ASSIGN(file.url, read_url(*url));
  const auto signature = value.find("signature");
  if (signature == value.end()) {
    return Error("missing field `signature`");
  }
  PARVANE_TRY_ASSIGN(file.signature, take_string(*signature));
  return file;
}

Result<std::map<std::string, ReleaseFile>> read_platforms(const JsonDocument& document,
                                                          Json& value) {
  if (!value.is_object()) {
    return invalid_type(value, "a map");
  }
  std::map<std::string, ReleaseFile> platforms;
  for (auto& [key, entry] : value.items()) {
    PARVANE_TRY_ASSIGN(platforms[key], read_platform_entry(document, key, entry));
  }
  return platforms;
}

Result<SemVer> read_version(const Json& object) {
  const Json* value = nullptr;
  for (const char* name : {"version", "name"}) {
    if (const auto found = object.find(name); found != object.end()) {
      if (value != nullptr) {
        return Error("duplicate field `version`");
      }
      value = &*found;
    }
  }
  if (value == nullptr) {
    return Error("missing field `version`");
  }
  std::string text;
  PARVANE_TRY_ASSIGN(text, read_string(*value));
  return parse_semver(
      std::string_view(text).substr(std::min(text.find_first_not_of('v'), text.size())));
}

}  // namespace

bool feed_reader_reads(JsonPath path, bool array_element) {
  constexpr std::array<std::string_view, 7> kTopLevel = {
      "version", "name", "notes", "pub_date", "url", "signature", "platforms"};
  if (array_element) {
    return false;  // no member the reader knows is a list
  }
  switch (path.size()) {
    case 1:
      return std::ranges::find(kTopLevel, path[0]) != kTopLevel.end();
    case 2:
      return path[0] == "platforms";
    case 3:
      return path[0] == "platforms" && (path[2] == "url" || path[2] == "signature");
    default:
      return false;
  }
}

Result<FeedDocument> read_feed_document(JsonDocument document) {
  Json& object = document.value;
  if (!object.is_object()) {
    return invalid_type(object, "struct RemoteRelease");
  }
  PARVANE_TRY(refuse_repeats(
      document, "", {"version", "name", "notes", "pub_date", "platforms", "url", "signature"}));
  FeedDocument feed;
  PARVANE_TRY_ASSIGN(feed.version, read_version(object));
  if (Json* notes = optional_member(object, "notes")) {
    PARVANE_TRY_ASSIGN(feed.notes, take_string(*notes));
  }
  if (Json* pub_date = optional_member(object, "pub_date")) {
    std::string text;
    PARVANE_TRY_ASSIGN(text, read_string(*pub_date));
    Result<DateTime> date = parse_rfc3339(text);
    if (!date) {
      return Error("invalid value for `pub_date`: " + date.error().message());
    }
    feed.pub_date = date.value();
  }
  std::optional<std::string> url;
  if (Json* value = optional_member(object, "url")) {
    PARVANE_TRY_ASSIGN(url, read_url(*value));
  }
  std::optional<std::string> signature;
  if (Json* value = optional_member(object, "signature")) {
    PARVANE_TRY_ASSIGN(signature, take_string(*value));
  }
  if (Json* platforms = optional_member(object, "platforms")) {
    PARVANE_TRY_ASSIGN(feed.platforms, read_platforms(document, *platforms));
    return feed;
  }
  if (!url) {
    return Error("the `url` field was not set on the updater response");
  }
  if (!signature) {
    return Error("the `signature` field was not set on the updater response");
  }
  feed.release = ReleaseFile{.url = *url, .signature = *signature};
  return feed;
}

}  // namespace parvane::update
