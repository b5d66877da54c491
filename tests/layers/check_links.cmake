# Fails when the link line of PROGRAM names one of the project's libraries (emberfall_*) other
# than ALLOWED, or does not name ALLOWED. The line is read from the build files the generator
# wrote (build.ninja, or the Makefile generators' link.txt).
# cmake -DBUILD_DIR=build/release -DPROGRAM=build/release/tests/test_platform
#       -DALLOWED=emberfall_platform -P check_links.cmake
cmake_minimum_required(VERSION 3.25)
foreach(var BUILD_DIR PROGRAM ALLOWED)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_links.cmake needs -D${var}=...")
  endif()
endforeach()
get_filename_component(name "${PROGRAM}" NAME_WE)
file(RELATIVE_PATH output "${BUILD_DIR}" "${PROGRAM}")

set(line "")
if(EXISTS "${BUILD_DIR}/build.ninja")
  # The program's link statement: "build OUTPUT ...: LINK_RULE inputs | deps", then indented
  # variables, LINK_LIBRARIES among them, and TARGET_FILE = OUTPUT.
  file(READ "${BUILD_DIR}/build.ninja" ninja)
  string(FIND "${ninja}" "\n  TARGET_FILE = ${output}\n" end)
  if(end GREATER -1)
    string(SUBSTRING "${ninja}" 0 ${end} before)
    string(FIND "${before}" "\nbuild " start REVERSE)
    math(EXPR length "${end} - ${start}")
    string(SUBSTRING "${ninja}" ${start} ${length} line)
  endif()
else()
  file(GLOB_RECURSE link_files "${BUILD_DIR}/*link.txt")
  list(FILTER link_files INCLUDE REGEX "/${name}\\.dir/link\\.txt$")
  if(link_files)
    list(GET link_files 0 link_file)
    file(READ "${link_file}" line)
  endif()
endif()
if(line STREQUAL "")
  message(FATAL_ERROR "no link line for ${output} in ${BUILD_DIR}")
endif()

# The project's libraries by file name (libemberfall_NAME.a, .so, emberfall_NAME.lib).
string(REGEX MATCHALL "(lib)?emberfall_[A-Za-z0-9_]+\\.(a|so|lib)" files "${line}")
set(libraries "")
foreach(file ${files})
  string(REGEX REPLACE "^(lib)?(emberfall_[A-Za-z0-9_]+)\\..*$" "\\2" library "${file}")
  list(APPEND libraries ${library})
endforeach()
list(REMOVE_DUPLICATES libraries)
if(NOT ALLOWED IN_LIST libraries)
  message(FATAL_ERROR "${name} does not link ${ALLOWED}: is this its link line?\n${line}")
endif()
list(REMOVE_ITEM libraries ${ALLOWED})
if(libraries)
  message(FATAL_ERROR "${name} links ${libraries}, but may link only ${ALLOWED}:\n${line}")
endif()
message(STATUS "${name} links ${ALLOWED} and none of the project's other libraries")
