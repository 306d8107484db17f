#pragma once

// The page scripts of scripts/*.js, embedded at build time with the names of role_names.hpp
// filled in. Most are function expressions: the host calls them with the values only it knows.

#include <string_view>

namespace parvane::bridge::scripts {

extern const std::string_view flag_and_bridge;  // a statement; runs first
extern const std::string_view metadata;         // (windowLabel, webviewLabel)
extern const std::string_view pattern;          // ()
extern const std::string_view transport;        // (invokeKey)
extern const std::string_view core;             // (osName)
extern const std::string_view event;            // ()
extern const std::string_view path_constants;   // (sep, delimiter)
extern const std::string_view event_plugin;     // ()
extern const std::string_view drag_region;      // ()
extern const std::string_view desktop_marker;   // a statement

}  // namespace parvane::bridge::scripts
