/*
 * Registers the `path` commands on the bridge's router. Each handler reads its named arguments,
 * hands an argument error straight back to the page, and leaves the real work to a path function.
 * The path style comes from the call's services each time, so separators and roots follow that
 * setting and not the build. Two handlers also keep directory data of their own, fixed when the
 * commands are registered.
 */
#include "bridge/arguments.hpp"
#include "bridge/path_operations.hpp"
#include "bridge/plugins/builtin_plugins.hpp"

namespace parvane::bridge {
namespace {

PathStyle style_of(const Invocation& call) {
  return call.services->platform.path_style;
}

// For path functions that can fail: their error passes through unchanged, and only a good string
// is wrapped as JSON. Functions that return a plain value are wrapped in place instead.
Result<Reply> text_reply(Result<std::string> text) {
  PARVANE_TRY_ASSIGN(std::string value, std::move(text));
  return Reply(Json(std::move(value)));
}

}  // namespace

void add_path_commands(Bridge& bridge, std::map<std::string, std::string> base_directories,
                       std::string current_dir) {
  CommandRouter& commands = bridge.commands();
  commands.add_immediate("path", "basename", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string path, required_argument<std::string>(call, "path"));
    PARVANE_TRY_ASSIGN(const std::optional<std::string> ext,
                       optional_argument<std::string>(call, "ext"));
    return text_reply(path_basename(path, ext.value_or(""), style_of(call)));
  });
  commands.add_immediate("path", "dirname", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string path, required_argument<std::string>(call, "path"));
    return text_reply(path_dirname(path, style_of(call)));
  });
  commands.add_immediate("path", "extname", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string path, required_argument<std::string>(call, "path"));
    return text_reply(path_extname(path, style_of(call)));
  });
  commands.add_immediate("path", "is_absolute", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string path, required_argument<std::string>(call, "path"));
    return Reply(Json(path_is_absolute(path, style_of(call))));
  });
  commands.add_immediate("path", "normalize", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const std::string path, required_argument<std::string>(call, "path"));
    return Reply(Json(normalize_path(path, style_of(call))));
  });
  commands.add_immediate("path", "join", [](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const auto paths,
                       required_argument<std::vector<std::string>>(call, "paths"));
    return Reply(Json(join_paths(paths, style_of(call))));
  });
  // The handler runs long after this function has returned, so it holds its own copy of
  // `current_dir`. The base handed to `resolve_paths` therefore stays the one given at
  // registration.
  commands.add_immediate("path", "resolve", [current_dir](const Invocation& call) -> Result<Reply> {
    PARVANE_TRY_ASSIGN(const auto paths,
                       required_argument<std::vector<std::string>>(call, "paths"));
    return Reply(Json(resolve_paths(current_dir, paths, style_of(call))));
  });
  commands.add_immediate(
      "path", "resolve_directory",
      [base_directories = std::move(base_directories)](const Invocation& call) -> Result<Reply> {
        PARVANE_TRY_ASSIGN(const std::string directory,
                           required_argument<std::string>(call, "directory"));
        PARVANE_TRY_ASSIGN(const std::optional<std::string> path,
                           optional_argument<std::string>(call, "path"));
        // Uses `find` so that an unknown name gives an error the page can read, not an empty base
        // that would turn the result into a relative path.
        const auto base = base_directories.find(directory);
        if (base == base_directories.end()) {
          return Error("unknown base directory `" + directory + "`");
        }
        // With `directory` mapped to "/data/app", a `path` of "a/b" joins {"/data/app", "a/b"};
        // without `path` the second part is empty and the base stands alone.
        return Reply(Json(join_paths({base->second, path.value_or("")}, style_of(call))));
      });
}

}  // namespace parvane::bridge
