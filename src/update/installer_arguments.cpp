/*
 * Builds the argument list for an NSIS or Windows Installer run out of the install mode, the
 * configured extra arguments and the shell's own arguments. The shell's arguments are checked as
 * text, joined and encoded into one argument; the restarted program's command line and then the
 * installer's own must fit their limit with it. The text check has to come first, because the
 * encoding step dereferences a conversion that yields nothing for malformed text. Nothing is
 * started here, so a refusal costs no more than an error.
 */
#include "update/installer_arguments.hpp"

#include <optional>

#include "platform/os.hpp"
#include "platform/text.hpp"
#include "platform/windows_command_line.hpp"

namespace parvane::update {
namespace {

// The limits count UTF-16 units, not bytes: "é" is two bytes but one unit. Text that does not
// convert is counted in bytes, so there is a length to compare in either case.
std::size_t utf16_length(std::string_view wtf8) {
  const std::optional<std::u16string> units = text::wtf8_to_utf16(wtf8);
  return units ? units->size() : wtf8.size();
}

// The text a process started as `program` with `parameters` sees as its command line.
std::string command_line(const std::filesystem::path& program, std::string_view parameters) {
  // The quotes and the space count towards the limit: a 10-character program with 5 characters of
  // parameters makes 10 + 2 + 1 + 5 = 18.
  std::string line = "\"" + os::path_to_text(program) + "\"";
  if (!parameters.empty()) {
    line += ' ';
    line += parameters;
  }
  return line;
}

Result<void> check_length(std::string_view what, std::string_view line, std::size_t limit) {
  const std::size_t length = utf16_length(line);
  // A line exactly at the limit passes: with kNsisStringLimit, 1023 is accepted and 1024 refused.
  if (length > limit) {
    return Error("The update cannot be installed: " + std::string(what) + " would be " +
                 std::to_string(length) + " characters long, more than the " +
                 std::to_string(limit) + " it can be.");
  }
  return {};
}

// Every argument must be text a Windows process can be given: WTF-8 without a NUL.
Result<void> check_arguments_are_text(const std::vector<std::string>& arguments) {
  for (std::size_t index = 0; index < arguments.size(); ++index) {
    if (!text::wtf8_to_utf16(arguments[index]) ||
        arguments[index].find('\0') != std::string::npos) {
      // Counted from 1 with the program itself already left out, so index 0 is reported as program
      // argument 1.
      return Error("The update cannot be installed: program argument " + std::to_string(index + 1) +
                   " is not text the installer can pass on.");
    }
  }
  return {};
}

std::vector<std::string> mode_switches(const InstallerCall& call) {
  if (call.installer.kind == InstallerKind::nsis) {
    // Each of the three modes returns, so the code below the switch builds Windows Installer
    // arguments.
    switch (call.mode) {
      case InstallMode::quiet:
        return {"/S", "/R"};
      case InstallMode::passive:
        return {"/P", "/R"};
      case InstallMode::basic_ui:
        return {};
    }
  }
  // The parameters are one text split at spaces, so a package path with a space (a user name
  // with one puts it in the temporary folder) must be quoted to stay one argument.
  std::string package = os::path_to_text(call.installer.path);
  if (package.find(' ') != std::string::npos) {
    package = "\"" + package + "\"";
  }
  const char* mode_argument = call.mode == InstallMode::basic_ui ? "/qb+"
                              : call.mode == InstallMode::quiet  ? "/quiet"
                                                                 : "/passive";
  return {"/i", package, mode_argument, "/promptrestart"};
}

std::string joined(const std::vector<std::string>& arguments) {
  std::string text;
  for (const std::string& argument : arguments) {
    // Uses the same separator rule as prepare_installer, so that the text measured here is the
    // text started later; change both together.
    text += (text.empty() ? "" : " ") + argument;
  }
  return text;
}

}  // namespace

Result<std::vector<std::string>> installer_arguments(
    const InstallerCall& call, const std::vector<std::string>& process_arguments,
    const std::vector<std::string>& installer_args) {
  const std::vector<std::string> passed_on =
      process_arguments.empty()
          ? std::vector<std::string>()
          : std::vector<std::string>(process_arguments.begin() + 1, process_arguments.end());
  PARVANE_TRY(check_arguments_are_text(passed_on));
  const std::string carried =
      passed_on.empty() ? std::string()
                        : os::encode_command_line_argument(
                              *text::wtf8_to_utf16(os::join_windows_arguments(passed_on)));
  const bool nsis = call.installer.kind == InstallerKind::nsis;
  // NSIS holds the restarted program's command line in one of its strings.
  PARVANE_TRY(check_length("the restarted program's command line",
                           command_line(call.restarts, carried),
                           nsis ? kNsisStringLimit : kWindowsCommandLineLimit));
  std::vector<std::string> arguments = mode_switches(call);
  if (nsis) {
    arguments.push_back("/UPDATE");
  }
  // The extra arguments go in before /ARGS, so that for NSIS nothing but the encoded text follows
  // that switch.
  arguments.insert(arguments.end(), installer_args.begin(), installer_args.end());
  if (nsis) {
    arguments.push_back("/ARGS");
    if (!carried.empty()) {
      arguments.push_back(carried);
    }
  } else {
    arguments.push_back("AUTOLAUNCHAPP=True");
    // With nothing to pass on, the property is still written, with a quoted empty value:
    // LAUNCHAPPARGS="".
    arguments.push_back("LAUNCHAPPARGS=" + (carried.empty() ? std::string("\"\"") : carried));
  }
  PARVANE_TRY(check_length("the installer's command line",
                           command_line(call.program, joined(arguments)),
                           nsis ? kNsisStringLimit : kWindowsCommandLineLimit));
  return arguments;
}

}  // namespace parvane::update
