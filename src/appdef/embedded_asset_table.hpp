#pragma once

// The web assets compiled into the executable and served on the application origin.

#include <span>
#include <string_view>

namespace parvane::appdef {

struct EmbeddedAsset {
  std::string_view key;    // path inside the front-end folder, with a leading "/"
  std::string_view bytes;  // the file exactly as stored
};

// The shipped table, generated at build time from the assets folder; sorted by key.
std::span<const EmbeddedAsset> embedded_asset_table();

// A lookup over a table sorted by key. Tests hand in tables of their own.
class AssetTable {
 public:
  explicit AssetTable(std::span<const EmbeddedAsset> sorted_assets) : assets_(sorted_assets) {}
  static AssetTable shipped() { return AssetTable(embedded_asset_table()); }

  // The bytes stored under `key`, or nullptr.
  const std::string_view* find(std::string_view key) const;

 private:
  std::span<const EmbeddedAsset> assets_;
};

}  // namespace parvane::appdef
