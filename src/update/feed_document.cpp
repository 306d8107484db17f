#include "update/feed_document.hpp"

#include <algorithm>
#include <array>
#include <string_view>
#include <utility>

#include "platform/result.hpp"
#include "platform/url.hpp"
#include "update/json_read.hpp"

namespace parvane::update {
namespace {

using Json = nlohmann::ordered_json;

bool was_repeated(const JsonDocument& document, const std::string& pointer) {
  return document.repeated_keys.contains(pointer);
}

// A member that is absent or null counts as not given.
Json* optional_member(Json& object, const char* name) {
  const auto found = object.find(name);
  return found == object.end() || found->is_null() ? nullptr : &*found;
}

// The top-level object's pointer is empty, so its `version` is looked up as `/version`; a field of
// a platform entry becomes `/platforms/<key>/url`.
Result<void> refuse_repeats(const JsonDocument& document, const std::string& object_pointer,
                            std::initializer_list<const char*> fields) {
  for (const char* field : fields) {
    if (was_repeated(document, object_pointer + "/" + field)) {
      return Error(std::string("duplicate field `") + field + "`");
    }
  }
  return {};
}

Result<void> check_url(const Json& value) {
  if (!value.is_string()) {
    return invalid_type(value, "a string");
  }
  // Only the check matters here: the scheme itself is thrown away and the URL text stays
  // unchanged.
  PARVANE_TRY(url_scheme(value.get_ref<const std::string&>()));
  return {};
}

Result<std::string> read_url(Json& value) {
  PARVANE_TRY(check_url(value));
  return take_string(value);
}

// Everything read_platform_entry refuses, without taking anything out of the entry.
Result<void> check_platform_entry(const JsonDocument& document, const std::string& key,
                                  const Json& value) {
  if (!value.is_object()) {
    return invalid_type(value, "struct ReleaseManifestPlatform");
  }
  PARVANE_TRY(
      refuse_repeats(document, "/platforms/" + json_pointer_segment(key), {"url", "signature"}));
  // The url is checked before the signature, so an entry lacking both is refused for `url`.
  const auto url = value.find("url");
  if (url == value.end()) {
    return Error("missing field `url`");
  }
  PARVANE_TRY(check_url(*url));
  const auto signature = value.find("signature");
  if (signature == value.end()) {
    return Error("missing field `signature`");
  }
  if (!signature->is_string()) {
    return invalid_type(*signature, "a string");
  }
  return {};
}

Result<ReleaseFile> read_platform_entry(const JsonDocument& document, const std::string& key,
                                        Json& value) {
  // Must come first: it proves that both members exist and are strings. Without that, operator[]
  // could insert a null and get_ref would throw.
  PARVANE_TRY(check_platform_entry(document, key, value));
  return ReleaseFile{.url = std::move(value["url"].get_ref<std::string&>()),
                     .signature = std::move(value["signature"].get_ref<std::string&>())};
}

// A platform entry that passed every check while the feed was read and was then dropped, where
// it had taken the place of an earlier entry under its key (any other is gone, key and all).
// JSON text never yields this kind of value.
bool was_dropped(const Json& entry) {
  return entry.is_discarded();
}

Result<std::map<std::string, ReleaseFile>> read_platforms(const JsonDocument& document,
                                                          Json& value) {
  if (!value.is_object()) {
    return invalid_type(value, "a map");
  }
  std::map<std::string, ReleaseFile> platforms;
  for (auto& [key, entry] : value.items()) {
    // A dropped entry leaves no key in the map, so a feed with nothing but dropped entries gives
    // an empty map, not an absent one.
    if (!was_dropped(entry)) {
      PARVANE_TRY_ASSIGN(platforms[key], read_platform_entry(document, key, entry));
    }
  }
  return platforms;
}

bool is_platform_entry(JsonPath path) {
  return path.size() == 2 && path[0] == "platforms";
}

// The values read_feed_document looks at: the known top-level members, and the `url` and
// `signature` of each member of `platforms`.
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
      return is_platform_entry(path);
    case 3:
      // `/platforms/<key>/url` has three segments; an entry's other members, and anything deeper,
      // are passed over.
      return path[0] == "platforms" && (path[2] == "url" || path[2] == "signature");
    default:
      return false;
  }
}

Result<SemVer> read_version(const Json& object) {
  const Json* value = nullptr;
  for (const char* name : {"version", "name"}) {
    // A plain find instead of optional_member: a null `name` beside `version` still counts as a
    // second one.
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
  // Skips every leading v: `vv1.2.0` is cut at index 2 and gives `1.2.0`. For empty text, or
  // nothing but v's, the search yields npos, which min turns into the size, so that substr gives
  // an empty view instead of throwing.
  return parse_semver(
      std::string_view(text).substr(std::min(text.find_first_not_of('v'), text.size())));
}

}  // namespace

Result<JsonDocument> parse_feed_json(
    std::string_view text, const std::optional<std::vector<std::string>>& kept_platforms) {
  // An entry is dropped only when reading it later would give nothing but a file the check
  // does not look at: a faulty one stays, so that its refusal comes in the reader's order.
  const JsonFinished drop_unwanted_entries = [&](const JsonDocument& so_far, JsonPath path,
                                                 Json& value) {
    // The order of the tests matters: path[1] may be read only after is_platform_entry has found
    // two segments, and the full check runs last, for unlisted entries alone.
    if (kept_platforms && is_platform_entry(path) &&
        std::ranges::find(*kept_platforms, path[1]) == kept_platforms->end() &&
        check_platform_entry(so_far, path[1], value)) {
      value = Json(Json::value_t::discarded);
    }
  };
  return parse_json_document(text, feed_reader_reads, drop_unwanted_entries);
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
  // The top-level url and signature are read before `platforms`, so a faulty one fails the feed
  // even where the platforms would leave it unused.
  std::optional<std::string> url;
  if (Json* value = optional_member(object, "url")) {
    PARVANE_TRY_ASSIGN(url, read_url(*value));
  }
  std::optional<std::string> signature;
  if (Json* value = optional_member(object, "signature")) {
    PARVANE_TRY_ASSIGN(signature, take_string(*value));
  }
  // An empty object returns from here with an empty map; null counts as absent, and the feed then
  // needs url and signature.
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
