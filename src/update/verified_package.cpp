#include "update/verified_package.hpp"

#include <system_error>

#include "update/update_limits.hpp"

namespace parvane::update {
namespace {

namespace fs = std::filesystem;

// The bytes that tell the kind of a package: the longest signature recognise_package reads.
constexpr std::size_t kHeadBytes = 8;
// How much of a download may wait for the hash: a few of the transfer's buffers.
constexpr std::size_t kWaitingChunkBytes = 4 * 1024 * 1024;

std::string file_name_for(const std::string& base_name, const Result<PackageFormat>& format) {
  if (!format) {
    return base_name + "-package";
  }
  switch (format.value()) {
    case PackageFormat::executable:
      return base_name + "-installer.exe";
    case PackageFormat::msi:
      return base_name + "-installer.msi";
    case PackageFormat::zip:
      break;
  }
  return base_name + "-package.zip";
}

}  // namespace

Result<PackageWriter> PackageWriter::create(const fs::path& parent, const std::string& app_name,
                                            const std::string& version, std::string_view signature,
                                            std::string_view pubkey) {
  PARVANE_TRY_ASSIGN(OwnedUpdateFolder folder,
                     OwnedUpdateFolder::create(parent, app_name, version));
  std::string base_name = app_name + "-" + version;
  PARVANE_TRY_ASSIGN(os::File file,
                     os::create_new_file(folder.path() / (base_name + "-download.part")));
  return PackageWriter(std::move(folder), std::move(base_name), std::move(file),
                       SignatureCheck::prepare(signature, pubkey));
}

PackageWriter::PackageWriter(OwnedUpdateFolder folder, std::string base_name, os::File file,
                             Result<SignatureCheck> check)
    : folder_(std::move(folder)),
      base_name_(std::move(base_name)),
      file_(std::move(file)),
      check_(std::make_unique<Result<SignatureCheck>>(std::move(check))) {
  if (*check_ && (*check_)->prehashed()) {
    hashing_ = std::make_unique<ChunkPipeline>(
        [check = &check_->value()](std::string_view chunk) -> Result<void> {
          check->add(chunk);
          return {};
        },
        kWaitingChunkBytes);
  }
}

Result<void> PackageWriter::check_announced_size(std::uint64_t bytes) const {
  if (bytes > kLargestPackageBytes - written_) {
    return Error("the update package is larger than the limit of " +
                 size_text(kLargestPackageBytes));
  }
  return check_free_space(folder_.path(), bytes, "the update package");
}

Result<void> PackageWriter::write(std::string_view chunk) {
  PARVANE_TRY(check_announced_size(chunk.size()));
  PARVANE_TRY(file_.write_all(chunk));
  if (hashing_) {
    PARVANE_TRY(hashing_->push(chunk));
  }
  if (head_.size() < kHeadBytes) {
    head_.append(chunk.substr(0, kHeadBytes - head_.size()));
  }
  written_ += chunk.size();
  return {};
}

Result<VerifiedPackage> PackageWriter::finish(PackageWriter writer) {
  if (writer.hashing_) {
    PARVANE_TRY(writer.hashing_->drain());
    // The thread ends here: the check is this thread's alone from now on.
    writer.hashing_.reset();
  }
  Result<SignatureCheck>& check = *writer.check_;
  if (!check) {
    return check.error();
  }
  if (check->prehashed()) {
    PARVANE_TRY(check->finish());
  } else {
    PARVANE_TRY_ASSIGN(const os::ReadOnlyMapping mapping, os::ReadOnlyMapping::map(writer.file_));
    PARVANE_TRY(check->finish(mapping.bytes()));
  }
  // Kept open for reading only from now on: a file still open for writing cannot be started.
  // Reopened through the handle it was written through, never by name, and before the rename:
  // Wine reopens a handle by the name the file had when it was opened.
  PARVANE_TRY_ASSIGN(os::File reader, os::reopen_read_only(writer.file_));
  writer.file_ = os::File();
  // Renamed inside the owner-only folder, while the reader holds the file.
  Result<PackageFormat> format = recognise_package(writer.head_);
  const fs::path folder = writer.folder_.path();
  fs::path path = folder / file_name_for(writer.base_name_, format);
  std::error_code error;
  fs::rename(folder / (writer.base_name_ + "-download.part"), path, error);
  if (error) {
    return Error(os::os_error_text(error.value()));
  }
  if (format && format.value() == PackageFormat::executable) {
    // Where the system asks for it, an installer must be executable to be started.
    fs::permissions(path, fs::perms::owner_exec, fs::perm_options::add, error);
  }
  return VerifiedPackage(std::move(writer.folder_), std::move(path), std::move(reader),
                         writer.written_, std::move(format));
}

}  // namespace parvane::update
