#include "update/install_update.hpp"

#include <system_error>

#include "platform/os.hpp"
#include "platform/package_file.hpp"
#include "platform/result.hpp"
#include "update/package_format.hpp"
#include "update/update_folder.hpp"
#include "update/zip_extract.hpp"

namespace parvane::update {
namespace {

namespace fs = std::filesystem;

// The first top-level installer in the order the file system lists the folder. Only regular
// files count: a folder or link named "x.exe" cannot be started.
Result<InstallerFile> find_installer(const fs::path& folder) {
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (!it->is_regular_file(error) || it->is_symlink(error)) {
      continue;
    }
    const fs::path extension = it->path().extension();
    if (extension == ".exe") {
      return InstallerFile{.kind = InstallerKind::nsis, .path = it->path()};
    }
    if (extension == ".msi") {
      return InstallerFile{.kind = InstallerKind::msi, .path = it->path()};
    }
  }
  if (error) {
    return Error(os::os_error_text(error.value()));
  }
  return Error("binary for the current target not found in the archive");
}

// The installer itself, or the one found in a new update folder the archive was extracted into.
// The package is never copied: an installer is started from the file the download wrote.
Result<InstallerFile> locate_installer(const PendingUpdate& update, const VerifiedPackage& package,
                                       const fs::path& temp_folder) {
  PARVANE_TRY_ASSIGN(const PackageFormat format, package.format());
  if (format == PackageFormat::executable) {
    return InstallerFile{.kind = InstallerKind::nsis, .path = package.path()};
  }
  if (format == PackageFormat::msi) {
    return InstallerFile{.kind = InstallerKind::msi, .path = package.path()};
  }
  PARVANE_TRY_ASSIGN(
      const OwnedUpdateFolder folder,
      OwnedUpdateFolder::create(temp_folder, update.app_name, update.version.to_string()));
  PARVANE_TRY_ASSIGN(const os::ReadOnlyMapping archive, package.map());
  PARVANE_TRY(extract_zip(archive.bytes(), folder.path()));
  PARVANE_TRY_ASSIGN(InstallerFile installer, find_installer(folder.path()));
  // Only an archive that yields an installer leaves its folder behind.
  folder.keep();
  return installer;
}

fs::path windows_installer_program() {
  const std::optional<std::string> system_root = os::env_var("SYSTEMROOT");
  if (!system_root) {
    return "msiexec.exe";
  }
  return os::path_from_text(*system_root + "\\System32\\msiexec.exe");
}

}  // namespace

Result<fs::path> user_temp_folder(const PendingUpdate& update) {
  if (update.temp_folder) {
    return *update.temp_folder;
  }
  std::error_code error;
  fs::path folder = fs::temp_directory_path(error);
  if (error) {
    return Error(os::os_error_text(error.value()));
  }
  return folder;
}

Result<InstallerLaunch> prepare_installer(const PendingUpdate& update,
                                          const VerifiedPackage& package,
                                          const fs::path& temp_folder) {
  InstallerLaunch launch;
  PARVANE_TRY_ASSIGN(launch.installer, locate_installer(update, package, temp_folder));
  if (launch.installer.path != package.path()) {
    // Extracted for the owner to read and write; where the system asks for it, to run as well.
    std::error_code ignored;
    fs::permissions(launch.installer.path, fs::perms::owner_exec, fs::perm_options::add, ignored);
  }
  launch.program = launch.installer.kind == InstallerKind::nsis ? launch.installer.path
                                                                : windows_installer_program();
  PARVANE_TRY_ASSIGN(const fs::path running, os::executable_path());
  PARVANE_TRY_ASSIGN(const std::vector<std::string> arguments,
                     installer_arguments({.installer = launch.installer,
                                          .program = launch.program,
                                          .restarts = running,
                                          .mode = update.install_mode},
                                         update.process_arguments, update.installer_args));
  for (const std::string& argument : arguments) {
    launch.parameters += (launch.parameters.empty() ? "" : " ") + argument;
  }
  return launch;
}

Result<InstallerLaunch> install_update(const PendingUpdate& update,
                                       const VerifiedPackage& package) {
  PARVANE_TRY_ASSIGN(const fs::path temp_folder, user_temp_folder(update));
  PARVANE_TRY_ASSIGN(InstallerLaunch launch, prepare_installer(update, package, temp_folder));
  // What is missing fails now, while the windows are still up and the page can hear why.
  std::error_code missing;
  if (!fs::is_regular_file(fs::symlink_status(launch.installer.path, missing))) {
    return Error("The installer could not be started: " + os::path_to_text(launch.installer.path) +
                 " is not there.");
  }
  if (launch.program.is_absolute() && !fs::is_regular_file(launch.program, missing)) {
    return Error("The installer could not be started: " + os::path_to_text(launch.program) +
                 " is not there.");
  }
  return launch;
}

Result<void> start_installer(const InstallerLaunch& launch) {
  // The installer, not this copy, is in charge once it runs.
  const Result<void> started = os::shell_execute(launch.program, launch.parameters);
  if (!started) {
    return Error("The installer could not be started: " + started.error().message());
  }
  return {};
}

}  // namespace parvane::update
