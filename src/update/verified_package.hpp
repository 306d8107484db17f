#pragma once

// A downloaded release file whose signature has been checked against the maker's key. It lives
// on disk, in a new update folder of its own, never in memory.

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/os.hpp"
#include "platform/package_file.hpp"
#include "platform/result.hpp"
#include "update/chunk_pipeline.hpp"
#include "update/package_format.hpp"
#include "update/signature_check.hpp"
#include "update/update_folder.hpp"

namespace parvane::update {

// The only way to hold a package is through a successful verification, so the installer can
// never be handed a file that nobody checked. The file was created new in a new owner-only
// folder and written through the one handle this object keeps open; folder and file go with the
// object unless the package has been handed off.
class VerifiedPackage {
 public:
  VerifiedPackage(VerifiedPackage&&) noexcept = default;
  VerifiedPackage& operator=(VerifiedPackage&&) = delete;

  // "<app>-<version>-installer.exe" or ".msi" for an installer, "<app>-<version>-package.zip"
  // for an archive, "<app>-<version>-package" for a file of no known kind.
  const std::filesystem::path& path() const { return path_; }
  const std::filesystem::path& folder() const { return folder_.path(); }
  std::uint64_t size() const { return size_; }
  // "invalid updater binary format" when the first bytes say no known kind.
  const Result<PackageFormat>& format() const { return format_; }
  // A read-only view of the whole file.
  Result<os::ReadOnlyMapping> map() const { return os::ReadOnlyMapping::map(file_); }
  // Any thread, just before the installer starts: the file and its folder then outlive this
  // object (and the release of every resource that comes before the hand-off).
  void hand_off() const { folder_.keep(); }

 private:
  friend class PackageWriter;
  VerifiedPackage(OwnedUpdateFolder folder, std::filesystem::path path, os::File file,
                  std::uint64_t size, Result<PackageFormat> format)
      : folder_(std::move(folder)),
        path_(std::move(path)),
        file_(std::move(file)),
        size_(size),
        format_(std::move(format)) {}

  // Declared first, so that the file is closed before its folder goes.
  OwnedUpdateFolder folder_;
  std::filesystem::path path_;
  os::File file_;
  std::uint64_t size_ = 0;
  Result<PackageFormat> format_;
};

// Streams a release file into a new file in a new update folder as its chunks arrive, hashing
// them for a prehashed signature on a thread of its own, beside the transfer: hashing is slower
// than the network and the disk. Nothing of it stays on disk unless finish() succeeds.
class PackageWriter {
 public:
  // Creates "<app>-<version>-updater-XXXXXX" in `parent` and the package file in it. The
  // signature is read first; when it cannot be read, the bytes are still taken, and finish()
  // fails with the reason.
  static Result<PackageWriter> create(const std::filesystem::path& parent,
                                      const std::string& app_name, const std::string& version,
                                      std::string_view signature, std::string_view pubkey);

  // Writes the next chunk. Fails, leaving the rest to the destructor, past the named package
  // limit or when the disk would be left with less than its margin free.
  Result<void> write(std::string_view chunk);
  // The same refusals for a whole package of `bytes`, as the server announces it, before any of
  // it is written.
  Result<void> check_announced_size(std::uint64_t bytes) const;
  // Checks the signature over what was written and hands the file over; on a failure, the
  // folder is removed.
  static Result<VerifiedPackage> finish(PackageWriter writer);

  std::uint64_t written() const { return written_; }

 private:
  PackageWriter(OwnedUpdateFolder folder, std::string base_name, os::File file,
                Result<SignatureCheck> check);

  // Declared in this order so that the hashing stops before the check goes, and the file
  // closes before its folder goes.
  OwnedUpdateFolder folder_;
  std::string base_name_;  // "<app>-<version>"
  os::File file_;
  // On the heap: the hashing thread keeps its address while the writer moves.
  std::unique_ptr<Result<SignatureCheck>> check_;
  // Hashes the chunks for a prehashed signature; none for a legacy one, which is checked over
  // the whole file at the end, or for a signature that could not be read.
  std::unique_ptr<ChunkPipeline> hashing_;
  std::string head_;  // the first bytes, which tell the package's kind
  std::uint64_t written_ = 0;
};

}  // namespace parvane::update
