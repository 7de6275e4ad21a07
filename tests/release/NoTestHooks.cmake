# cmake -DSOURCE_DIR=... -DTEST_BUILD=... -DRELEASE_BUILD=... -P NoTestHooks.cmake
include(${SOURCE_DIR}/cmake/TestHooks.cmake)  # KMDTA_TEST_HOOK_ROWS

execute_process(COMMAND bash ${SOURCE_DIR}/scripts/build-release.sh --configure-only
                        ${RELEASE_BUILD}
                RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "configuring the release build failed (${status})")
endif()

# The object of a source in the folder of its library's CMakeLists.txt (Ninja's naming).
function(object_of source library out)
  get_filename_component(folder ${source} DIRECTORY)
  get_filename_component(name ${source} NAME)
  set(${out} "${folder}/CMakeFiles/${library}.dir/${name}.o" PARENT_SCOPE)
endfunction()

set(failures)
set(rows ${KMDTA_TEST_HOOK_ROWS})
while(rows)
  list(POP_FRONT rows variable source library)
  object_of(${source} ${library} object)

  file(STRINGS ${TEST_BUILD}/${object} named REGEX "${variable}")
  if(NOT named)
    list(APPEND failures "the test build's ${object} does not name ${variable}: the check \
looks in the wrong place, or the hook left ${source}")
  endif()

  execute_process(COMMAND ${CMAKE_COMMAND} --build ${RELEASE_BUILD} --target ${object}
                  RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "building ${object} in the release build failed (${status})")
  endif()
  file(STRINGS ${RELEASE_BUILD}/${object} named REGEX "${variable}")
  if(named)
    list(APPEND failures "the release build compiles in ${variable} (${source})")
  endif()
endwhile()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "${text}")
endif()
