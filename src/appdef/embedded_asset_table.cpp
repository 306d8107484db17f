/*
 * Finds an asset by binary search in the sorted table.
 */
#include "appdef/embedded_asset_table.hpp"

#include <algorithm>

namespace parvane::appdef {

const std::string_view* AssetTable::find(std::string_view key) const {
  const auto found = std::lower_bound(
      assets_.begin(), assets_.end(), key,
      [](const EmbeddedAsset& asset, std::string_view wanted) { return asset.key < wanted; });
  // For an absent key the search stops at the next greater one or the end, hence both tests.
  if (found == assets_.end() || found->key != key) {
    return nullptr;
  }
  return &found->bytes;
}

}  // namespace parvane::appdef
