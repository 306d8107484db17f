/*
 * Picks the one release file to download from a parsed feed. A feed without a platform table has a
 * single file, returned whatever the target; otherwise the table is searched by the given target
 * or by the keys release_keys derives from the platform.
 */
#include "update/release_choice.hpp"

#include <vector>

namespace parvane::update {

// Windows, x86_64 and nsis give windows-x86_64-nsis, then windows-x86_64, so the more specific
// entry wins.
std::vector<std::string> release_keys(const std::optional<std::string>& target,
                                      const UpdatePlatform& platform) {
  if (target) {
    return {*target};
  }
  const std::string base_key = platform.os + "-" + platform.arch;
  std::vector<std::string> keys;
  if (platform.installer_kind) {
    keys.push_back(base_key + "-" + bundle_type_name(platform.installer_kind));
  }
  keys.push_back(base_key);
  return keys;
}

Result<ReleaseFile> choose_release_file(const FeedDocument& feed,
                                        const std::optional<std::string>& target,
                                        const UpdatePlatform& platform) {
  // The feed must hold a release whenever it has no platforms; this dereference relies on that.
  if (!feed.platforms) {
    return *feed.release;
  }
  // A target that is absent from the table is an error; the platform's own keys are not tried
  // instead.
  if (target) {
    const auto entry = feed.platforms->find(*target);
    if (entry == feed.platforms->end()) {
      return Error("the platform `" + *target +
                   "` was not found in the response `platforms` object");
    }
    return entry->second;
  }
  std::string tried;
  for (const std::string& key : release_keys(target, platform)) {
    if (const auto entry = feed.platforms->find(key); entry != feed.platforms->end()) {
      return entry->second;
    }
    tried += (tried.empty() ? "\"" : ", \"") + key + "\"";
  }
  return Error("None of the fallback platforms `[" + tried +
               "]` were found in the response `platforms` object");
}

}  // namespace parvane::update
