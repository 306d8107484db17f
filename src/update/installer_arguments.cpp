#include "update/installer_arguments.hpp"

#include "platform/os.hpp"

namespace parvane::update {

std::string quote_nsis_argument(const std::string& argument) {
  const bool wrap = argument.empty() || argument.find_first_of(" \t/") != std::string::npos;
  std::string quoted = wrap ? "\"" : "";
  std::size_t backslashes = 0;
  for (const char c : argument) {
    if (c == '\\') {
      ++backslashes;
    } else {
      if (c == '"') {
        quoted.append(backslashes + 1, '\\');
      }
      backslashes = 0;
    }
    quoted += c;
  }
  if (wrap) {
    quoted.append(backslashes, '\\');
    quoted += '"';
  }
  return quoted;
}

std::string quote_msi_property_value(const std::string& argument) {
  if (argument.empty()) {
    return "\"\"\"\"";
  }
  if (argument.find_first_of(" \"") == std::string::npos) {
    return argument;
  }
  std::string escaped;
  for (const char c : argument) {
    escaped += c == '"' ? std::string("\"\"\"\"") : std::string(1, c);
  }
  const std::size_t equals = escaped.find('=');
  if (escaped.starts_with('-') && equals != std::string::npos) {
    return escaped.substr(0, equals + 1) + "\"\"" + escaped.substr(equals + 1) + "\"\"";
  }
  return "\"\"" + escaped + "\"\"";
}

std::vector<std::string> installer_arguments(const InstallerFile& installer, InstallMode mode,
                                             const std::vector<std::string>& process_arguments,
                                             const std::vector<std::string>& installer_args) {
  const auto passed_on =
      process_arguments.empty()
          ? std::vector<std::string>()
          : std::vector<std::string>(process_arguments.begin() + 1, process_arguments.end());
  std::vector<std::string> arguments;
  if (installer.kind == InstallerKind::nsis) {
    if (mode == InstallMode::quiet) {
      arguments = {"/S", "/R"};
    } else if (mode == InstallMode::passive) {
      arguments = {"/P", "/R"};
    }
    arguments.insert(arguments.end(), {"/UPDATE", "/ARGS"});
    for (const std::string& argument : passed_on) {
      arguments.push_back(quote_nsis_argument(argument));
    }
    arguments.insert(arguments.end(), installer_args.begin(), installer_args.end());
    return arguments;
  }
  // The parameters are one text split at spaces, so a package path with a space (a user name
  // with one puts it in the temporary folder) must be quoted to stay one argument.
  std::string package = os::path_to_text(installer.path);
  if (package.find(' ') != std::string::npos) {
    package = "\"" + package + "\"";
  }
  const char* mode_argument = mode == InstallMode::basic_ui ? "/qb+"
                              : mode == InstallMode::quiet  ? "/quiet"
                                                            : "/passive";
  arguments = {"/i", package, mode_argument, "/promptrestart"};
  arguments.insert(arguments.end(), installer_args.begin(), installer_args.end());
  arguments.push_back("AUTOLAUNCHAPP=True");
  std::string launch_arguments;
  for (const std::string& argument : passed_on) {
    if (!launch_arguments.empty()) {
      launch_arguments += ' ';
    }
    launch_arguments += quote_msi_property_value(argument);
  }
  arguments.push_back("LAUNCHAPPARGS=\"" + launch_arguments + "\"");
  return arguments;
}

}  // namespace parvane::update
