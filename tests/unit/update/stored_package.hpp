#pragma once

// A verified package made the way a download makes one: streamed into a new update folder in
// chunks, then checked against its signature.

#include <filesystem>
#include <string>
#include <string_view>

#include "update/verified_package.hpp"

namespace parvane::update {

inline Result<VerifiedPackage> store_package(const std::filesystem::path& parent,
                                             const std::string& version, std::string_view bytes,
                                             std::string_view signature, std::string_view pubkey) {
  PARVANE_TRY_ASSIGN(PackageWriter writer,
                     PackageWriter::create(parent, "Parvane", version, signature, pubkey));
  constexpr std::size_t kChunk = 64 * 1024;
  for (std::size_t offset = 0; offset < bytes.size(); offset += kChunk) {
    PARVANE_TRY(writer.write(bytes.substr(offset, kChunk)));
  }
  return PackageWriter::finish(std::move(writer));
}

}  // namespace parvane::update
