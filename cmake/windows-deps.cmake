# The static libraries of the Windows build, cross-built by scripts/windows-deps into a prefix of
# their own. They get the names the Linux build finds through pkg-config and CMake's FindCURL, so
# that the subsystems link the same way on both.
set(PARVANE_WINDOWS_DEPS ${PROJECT_SOURCE_DIR}/build/windows-deps/current
    CACHE PATH "Prefix with the cross-built libsodium, zlib, libzip and libcurl")
if(NOT EXISTS ${PARVANE_WINDOWS_DEPS}/lib/libcurl.a)
  message(FATAL_ERROR "The Windows libraries are missing from ${PARVANE_WINDOWS_DEPS}: "
                      "run scripts/windows-deps first.")
endif()

function(parvane_windows_library target file)
  add_library(${target} STATIC IMPORTED)
  set_target_properties(${target} PROPERTIES
    IMPORTED_LOCATION ${PARVANE_WINDOWS_DEPS}/lib/${file}
    INTERFACE_INCLUDE_DIRECTORIES ${PARVANE_WINDOWS_DEPS}/include)
  target_link_libraries(${target} INTERFACE ${ARGN})
endfunction()

parvane_windows_library(windows_zlib libz.a)
parvane_windows_library(PkgConfig::SODIUM libsodium.a)
# The headers must not ask for the DLL imports.
target_compile_definitions(PkgConfig::SODIUM INTERFACE SODIUM_STATIC)
parvane_windows_library(PkgConfig::LIBZIP libzip.a windows_zlib bcrypt advapi32)
parvane_windows_library(CURL::libcurl libcurl.a ws2_32 crypt32 bcrypt advapi32 secur32)
target_compile_definitions(CURL::libcurl INTERFACE CURL_STATICLIB)
