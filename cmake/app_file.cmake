# The application file: the product's name, identifier, version, window, icon and feed, read once
# at configure time by scripts/app-file (which scripts/package uses too) and compiled in. Nothing
# of it is read at run time.
set(PARVANE_APP_FILE "${PROJECT_SOURCE_DIR}/app.json" CACHE FILEPATH "The application file")
# Release settings that replace the file's values for one build: scripts/package passes all three
# every time (empty keeps the file's), so a value never lingers from an earlier configure.
set(PARVANE_RELEASE_VERSION "" CACHE STRING "Version of this build, MAJOR.MINOR.PATCH (empty: the application file's)")
set(PARVANE_UPDATER_ENDPOINT "" CACHE STRING "URL of the signed update feed (empty: the application file's)")
set(PARVANE_UPDATER_PUBKEY "" CACHE STRING "Base64 of the minisign public key file (empty: the application file's)")

find_package(Python3 REQUIRED COMPONENTS Interpreter)
set(app_file_generated ${CMAKE_BINARY_DIR}/generated/app_file)
set(app_file_arguments ${PARVANE_APP_FILE} --cmake ${app_file_generated}/values.cmake
                       --header ${app_file_generated}/appdef/app_values.hpp)
if(PARVANE_RELEASE_VERSION)
  list(APPEND app_file_arguments --version ${PARVANE_RELEASE_VERSION})
endif()
if(PARVANE_UPDATER_ENDPOINT OR PARVANE_UPDATER_PUBKEY)
  list(APPEND app_file_arguments --updater-endpoint "${PARVANE_UPDATER_ENDPOINT}"
                                 --updater-pubkey "${PARVANE_UPDATER_PUBKEY}")
endif()
execute_process(
  COMMAND ${Python3_EXECUTABLE} ${PROJECT_SOURCE_DIR}/scripts/app-file ${app_file_arguments}
  RESULT_VARIABLE app_file_result ERROR_VARIABLE app_file_error)
if(NOT app_file_result EQUAL 0)
  string(STRIP "${app_file_error}" app_file_error)
  message(FATAL_ERROR "${app_file_error}")
endif()
include(${app_file_generated}/values.cmake)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PARVANE_APP_FILE}
                                                               ${PARVANE_APP_ICON})

if(PARVANE_APP_UPDATER_ENDPOINTS)
  message(STATUS "updater: ${PARVANE_APP_UPDATER_ENDPOINTS}")
else()
  message(STATUS "updater: off (the application file has no updater)")
endif()
