/*
 * Splits a path text into prefix, root flag and parts, works on those, and formats them back with
 * the style's separator. Normalizing and joining also resolve dot-dot parts, while the basename,
 * dirname and extension functions read the split parts as they stand. Nothing is shared between
 * calls.
 */
#include "bridge/path_operations.hpp"

#include <cctype>

namespace parvane::bridge {
namespace {

// The prefix and root flag are separate because Windows allows either alone: "C:dir" has a prefix
// and no root, "\dir" a root and no prefix.
struct SplitPath {
  std::string prefix;  // Windows only: "C:", "\\server\share", "\\?\C:", ...
  bool has_root = false;
  std::vector<std::string> parts;  // without empty and "." parts
};

bool is_separator(char c, PathStyle style) {
  return c == '/' || (style == PathStyle::windows && c == '\\');
}

char separator(PathStyle style) {
  return style == PathStyle::windows ? '\\' : '/';
}

// The length of the leading component of `path` up to a separator.
std::size_t component_end(std::string_view path, std::size_t from, PathStyle style) {
  // The result is an index into path, not a count; a start beyond the end comes back unchanged.
  while (from < path.size() && !is_separator(path[from], style)) {
    ++from;
  }
  return from;
}

// Windows prefixes: verbatim (\\?\...), device (\\.\...), UNC (\\server\share), drive (C:).
std::size_t windows_prefix_length(std::string_view path, bool& rooted) {
  const auto sep = [&](std::size_t i) {
    return i < path.size() && is_separator(path[i], PathStyle::windows);
  };
  if (sep(0) && sep(1)) {
    std::size_t end = 2;
    const bool verbatim_or_device = path.size() > 3 && (path[2] == '?' || path[2] == '.') && sep(3);
    if (verbatim_or_device) {
      end = 4;
      std::size_t next = component_end(path, end, PathStyle::windows);
      // In "\\?\UNC\server\share\x" the server and share belong to the prefix, so two more
      // components are taken and only "x" is left as a part.
      if (path.substr(end, next - end) == "UNC") {
        next = component_end(path, next + 1, PathStyle::windows);
        next = component_end(path, next + 1, PathStyle::windows);
      }
      rooted = true;
      // For a bare "\\?\UNC" the two extra steps run past the end, so the index is brought back to
      // the text's size.
      return std::min(next, path.size());
    }
    std::size_t server_end = component_end(path, end, PathStyle::windows);
    // A share needs a server name and a separator after it. "\\server" alone gets no prefix and is
    // read as a rooted path with one part.
    if (server_end > end && server_end < path.size()) {
      rooted = true;
      return component_end(path, server_end + 1, PathStyle::windows);
    }
    return 0;
  }
  if (path.size() >= 2 && std::isalpha(static_cast<unsigned char>(path[0])) != 0 &&
      path[1] == ':') {
    // "C:\dir" is rooted, "C:dir" is relative to that drive's current folder.
    rooted = sep(2);
    return 2;
  }
  return 0;
}

SplitPath split(std::string_view path, PathStyle style) {
  SplitPath split;
  std::size_t at = 0;
  if (style == PathStyle::windows) {
    bool prefix_rooted = false;
    at = windows_prefix_length(path, prefix_rooted);
    split.prefix = std::string(path.substr(0, at));
    split.has_root = prefix_rooted;
  }
  // Only sets the flag; the loop below steps over the separator itself, as an empty part.
  if (at < path.size() && is_separator(path[at], style)) {
    split.has_root = true;
  }
  while (at < path.size()) {
    const std::size_t end = component_end(path, at, style);
    const std::string_view part = path.substr(at, end - at);
    if (!part.empty() && part != ".") {
      split.parts.emplace_back(part);
    }
    // Steps past the separator, so "a//b" gives an empty part between the two, which is dropped.
    at = end + 1;
  }
  return split;
}

std::string format(const SplitPath& path, PathStyle style) {
  std::string text = path.prefix;
  // A drive prefix has two characters and fails this test, so "C:\" keeps its separator while
  // "\\server\share" without parts gets none added.
  const bool unc_like = path.prefix.size() > 2 && is_separator(path.prefix[0], style);
  if (path.has_root && !(unc_like && path.parts.empty())) {
    text += separator(style);
  }
  for (std::size_t i = 0; i < path.parts.size(); ++i) {
    if (i > 0) {
      text += separator(style);
    }
    text += path.parts[i];
  }
  return text.empty() ? "." : text;
}

// Walks the parts with a stack. "a/../../b" becomes "../b": the first dot-dot removes "a", the
// second has nothing to remove and is kept.
SplitPath normalized(SplitPath path) {
  std::vector<std::string> parts;
  for (std::string& part : path.parts) {
    if (part != "..") {
      parts.push_back(std::move(part));
    } else if (!parts.empty() && parts.back() != "..") {
      parts.pop_back();
    } else if (!path.has_root) {
      parts.push_back(std::move(part));
    }
  }
  path.parts = std::move(parts);
  return path;
}

}  // namespace

bool path_is_absolute(std::string_view path, PathStyle style) {
  const SplitPath parts = split(path, style);
  if (style == PathStyle::posix) {
    return parts.has_root;
  }
  // "\dir" and "C:dir" still depend on the current drive or folder.
  return parts.has_root && !parts.prefix.empty();
}

std::string normalize_path(std::string_view path, PathStyle style) {
  return format(normalized(split(path, style)), style);
}

std::string join_paths(const std::vector<std::string>& parts, PathStyle style) {
  SplitPath joined;
  for (const std::string& part : parts) {
    SplitPath next = split(part, style);
    if (next.has_root || !next.prefix.empty()) {
      // A rooted part without a drive keeps the drive it joins onto.
      if (next.prefix.empty() && style == PathStyle::windows) {
        next.prefix = joined.prefix;
      }
      // Earlier parts are dropped here: "/a" then "/b" gives "/b", and "C:\a" then "\b" gives
      // "C:\b".
      joined = std::move(next);
    } else {
      joined.parts.insert(joined.parts.end(), next.parts.begin(), next.parts.end());
    }
  }
  // Normalizing waits until the parts are together, so a dot-dot in one can remove a name from an
  // earlier one.
  return format(normalized(std::move(joined)), style);
}

std::string resolve_paths(std::string_view current_dir, const std::vector<std::string>& parts,
                          PathStyle style) {
  // The current folder goes first, so a later absolute part replaces it like any other.
  std::vector<std::string> all{std::string(current_dir)};
  all.insert(all.end(), parts.begin(), parts.end());
  return join_paths(all, style);
}

Result<std::string> path_basename(std::string_view path, std::string_view strip_extension,
                                  PathStyle style) {
  const SplitPath parts = split(path, style);
  // A root, an empty path or a trailing dot-dot names no file. Trailing separators do not matter:
  // "/a/b/" gives "b".
  if (parts.parts.empty() || parts.parts.back() == "..") {
    return Error("Couldn't get the basename");
  }
  std::string name = parts.parts.back();
  // The name must be longer than the extension, so ".txt" stripped of ".txt" stays whole. The
  // caller includes the dot: stripping "txt" from "a.txt" leaves "a.".
  if (!strip_extension.empty() && name.size() > strip_extension.size() &&
      name.ends_with(strip_extension)) {
    name.resize(name.size() - strip_extension.size());
  }
  return name;
}

Result<std::string> path_dirname(std::string_view path, PathStyle style) {
  SplitPath parts = split(path, style);
  if (parts.parts.empty()) {
    return Error("Couldn't get the parent directory");
  }
  parts.parts.pop_back();
  // The formatter covers the last step up: "/a" gives "/", and "a" gives ".".
  return format(parts, style);
}

Result<std::string> path_extname(std::string_view path, PathStyle style) {
  Result<std::string> name = path_basename(path, "", style);
  // A failed basename is treated like a name without a dot, so both end in the same error.
  const std::size_t dot = name ? name->rfind('.') : std::string::npos;
  // A leading dot names a hidden file, not an extension.
  if (dot == std::string::npos || dot == 0) {
    return Error("Couldn't get the extension of the file");
  }
  // "a.tar.gz" gives "gz", and "a." gives an empty extension.
  return name->substr(dot + 1);
}

}  // namespace parvane::bridge
