# Sanitizers for every target of the build, e.g. -DKMDTA_SANITIZE=address,undefined
# (scripts/test-sanitize.sh). Any finding ends the program: nothing is reported and then
# carried on from.
#
# -DKMDTA_FUZZ=ON (clang only) also instruments every object for libFuzzer and adds the
# fuzz targets of fuzz/ (scripts/fuzz.sh).
set(KMDTA_SANITIZE "" CACHE STRING "Comma-separated sanitizers for every target (address,undefined)")
option(KMDTA_FUZZ "Build the libFuzzer targets (needs clang)" OFF)

if(KMDTA_SANITIZE)
  add_compile_options(-fsanitize=${KMDTA_SANITIZE} -fno-sanitize-recover=all
                      -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${KMDTA_SANITIZE})
  message(STATUS "Sanitizers: ${KMDTA_SANITIZE}")
endif()

if(KMDTA_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "KMDTA_FUZZ needs clang (CC=clang CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
