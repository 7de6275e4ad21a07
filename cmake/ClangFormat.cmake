# The targets `format` and `check-format`: clang-format (the repository's .clang-format) over
# every C++ source and header of the project's own folders; never the build folders or the
# third-party code under .deps. The files are listed when the target runs, so a new file is
# covered without configuring again.
#
#   cmake --build build --target format        rewrites the files that differ
#   cmake --build build --target check-format  fails, naming each file that differs
#
# Debian 12's clang-format is version 14; another version may format some lines otherwise.

# The folders that hold the project's own C++ code.
set(KMDTA_CODE_FOLDERS src platform app standards tests bench fuzz)

if(CMAKE_SCRIPT_MODE_FILE)
  # cmake -DCLANG_FORMAT=... -DMODE=fix|check -DROOT=... -P ClangFormat.cmake
  set(patterns)
  foreach(folder IN LISTS KMDTA_CODE_FOLDERS)
    list(APPEND patterns "${ROOT}/${folder}/*.cpp" "${ROOT}/${folder}/*.h")
  endforeach()
  file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}" ${patterns})
  if(NOT files)
    message(FATAL_ERROR "clang-format: no C++ file under ${ROOT}")
  endif()
  list(SORT files)
  if(MODE STREQUAL "fix")
    execute_process(COMMAND "${CLANG_FORMAT}" -i ${files} WORKING_DIRECTORY "${ROOT}"
                    RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "format: clang-format failed (${status})")
    endif()
    return()
  endif()
  execute_process(COMMAND "${CLANG_FORMAT}" --dry-run --Werror ${files}
                  WORKING_DIRECTORY "${ROOT}" RESULT_VARIABLE status ERROR_VARIABLE out)
  if(status EQUAL 0)
    return()
  endif()
  # One line per place that differs ("file:line:col: error: code should be clang-formatted");
  # the report names each file once.
  string(REGEX MATCHALL "[^\n]+:[0-9]+:[0-9]+: error: code should be clang-formatted" places
         "${out}")
  set(differ)
  foreach(place IN LISTS places)
    string(REGEX REPLACE ":[0-9]+:[0-9]+: error: .*" "" file "${place}")
    list(APPEND differ "${file}")
  endforeach()
  list(REMOVE_DUPLICATES differ)
  if(NOT differ)  # clang-format itself failed
    message(FATAL_ERROR "check-format: clang-format failed (${status}):\n${out}")
  endif()
  list(LENGTH differ count)
  list(JOIN differ "\n  " listing)
  message(NOTICE "check-format: these files differ from clang-format's output:\n  ${listing}\n"
                 "Fix: cmake --build build --target format   (then review and commit the changes)")
  message(FATAL_ERROR "check-format: ${count} file(s) not formatted")
endif()

find_program(KMDTA_CLANG_FORMAT NAMES clang-format-14 clang-format)
if(NOT KMDTA_CLANG_FORMAT)
  message(STATUS "format, check-format: not available (no clang-format; scripts/install-deps.sh)")
  return()
endif()
set(kmdta_format_run -DCLANG_FORMAT=${KMDTA_CLANG_FORMAT}
    -DROOT=${CMAKE_SOURCE_DIR} -P ${CMAKE_CURRENT_LIST_FILE})
add_custom_target(format COMMAND ${CMAKE_COMMAND} -DMODE=fix ${kmdta_format_run}
  COMMENT "clang-format: rewriting the project's C++ files" VERBATIM)
add_custom_target(check-format COMMAND ${CMAKE_COMMAND} -DMODE=check ${kmdta_format_run}
  COMMENT "clang-format: checking the project's C++ files" VERBATIM)
