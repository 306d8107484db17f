#pragma once

// How a Windows program's arguments travel as one command-line text, shared by every platform so
// that the text handed to a Windows installer can be built and checked anywhere.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace parvane::os {

// One argument quoted so that both the C runtime and CommandLineToArgvW give it back unchanged:
// wrapped in quotes when empty or holding a space, tab, newline, vertical tab or "/"; 2n+1
// backslashes before a literal quote; trailing backslashes doubled inside quotes.
std::string quote_windows_argument(std::string_view argument);

// The arguments quoted one by one and joined with single spaces.
std::string join_windows_arguments(const std::vector<std::string>& arguments);

// The C runtime's reading of a command line (the program name included, if there is one):
// spaces and tabs separate outside quotes; 2n backslashes before a quote give n and toggle
// quoting, 2n+1 give n and a literal quote; other backslashes are literal; inside quotes, two
// quotes give one literal quote.
std::vector<std::string> split_windows_command_line(std::string_view line);

// A whole command line as one argument that installers pass on untouched: the NSIS stub reads
// " /S", " /NCRC" and " /D=" as its own switches wherever they stand and ends a quoted word at
// the next quote; msiexec (Wine's at least) drops every quote of a property value; Windows
// Installer formats brackets and braces. So the argument is this prefix and a token of letters,
// digits and "-_.:\" alone; every other UTF-16 unit is written "%XX" (below 0x100) or "%uXXXX",
// in upper-case hexadecimal.
inline constexpr std::string_view kEncodedArgumentsPrefix = "--tessory-shell-arguments=";
std::string encode_command_line_argument(std::u16string_view command_line);
// The arguments the command line in such an argument holds (as split_windows_command_line reads
// them); nothing when `argument` is not one.
std::optional<std::vector<std::string>> decode_command_line_argument(std::string_view argument);

}  // namespace parvane::os
