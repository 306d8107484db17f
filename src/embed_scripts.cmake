# Turns every .js file under SCRIPT_DIR into a std::string_view named after the file (without
# ".js"), in namespace NAMESPACE, written to OUTPUT as C++ source. Runs at build time (cmake -P).
#
# With NAMES_HEADER, each `inline constexpr std::string_view kName = "value";` line of that
# header defines a name: every "@kName@" in a script becomes its value, so the scripts and the
# host code share one definition of each name. A placeholder with no definition fails the build.

set(names "")
if(NAMES_HEADER)
  # A definition may wrap after the "=" when the value is long.
  file(READ ${NAMES_HEADER} header_text)
  string(REGEX MATCHALL "std::string_view k[A-Za-z]+ =[ \n]+\"[^\"]*\"" definitions
         "${header_text}")
  foreach(definition ${definitions})
    string(REGEX MATCH "(k[A-Za-z]+) =[ \n]+\"([^\"]*)\"" matched "${definition}")
    list(APPEND names ${CMAKE_MATCH_1})
    set(value_${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
  endforeach()
  list(REMOVE_DUPLICATES names)
endif()

file(GLOB scripts RELATIVE ${SCRIPT_DIR} ${SCRIPT_DIR}/*.js)
list(SORT scripts)
set(definitions "")
foreach(script ${scripts})
  get_filename_component(stem ${script} NAME_WE)
  file(READ ${SCRIPT_DIR}/${script} text)
  foreach(name ${names})
    string(REPLACE "@${name}@" "${value_${name}}" text "${text}")
  endforeach()
  string(REGEX MATCH "@k[A-Za-z]+@" unknown "${text}")
  if(unknown)
    message(FATAL_ERROR "${script}: ${unknown} names nothing in ${NAMES_HEADER}")
  endif()
  string(FIND "${text}" ")js\"" clash)
  if(NOT clash EQUAL -1)
    message(FATAL_ERROR "${script} contains the raw-string delimiter )js\"")
  endif()
  string(APPEND definitions "extern const std::string_view ${stem};\nconst std::string_view ${stem} = R\"js(${text})js\";\n\n")
endforeach()

file(WRITE ${OUTPUT}.tmp
"// Generated at build time from ${SCRIPT_DIR}; edit the scripts, not this file.
#include <string_view>

namespace ${NAMESPACE} {

${definitions}}  // namespace ${NAMESPACE}
")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
