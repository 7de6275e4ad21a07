# Profile-guided optimisation (GCC), driven by scripts/build-release.sh:
#
#   KMDTA_PGO=GENERATE  every object counts how often its branches and calls run; a run of
#                       the program writes the counts next to the objects (*.gcda)
#   KMDTA_PGO=USE       the same build folder again: the compiler lays out and inlines the
#                       code by those counts
#
# Code the training run never reached is optimised as without profile. A source file changed
# since the training keeps its old counts only where they still fit, with a warning.
set(KMDTA_PGO "OFF" CACHE STRING "Profile-guided optimisation: OFF, GENERATE or USE")
set_property(CACHE KMDTA_PGO PROPERTY STRINGS OFF GENERATE USE)

if(KMDTA_PGO STREQUAL "OFF")
  return()
endif()
if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT CMAKE_C_COMPILER_ID STREQUAL "GNU")
  message(WARNING "KMDTA_PGO=${KMDTA_PGO} needs GCC; building without profile")
  return()
endif()
if(KMDTA_PGO STREQUAL "GENERATE")
  # Atomic counters: the background checkpoint runs in a thread of its own.
  add_compile_options(-fprofile-generate -fprofile-update=atomic)
  add_link_options(-fprofile-generate)
elseif(KMDTA_PGO STREQUAL "USE")
  # -Wno-restrict: with the profile GCC 12 inlines std::string's insert deeper and then warns
  # of overlaps that cannot happen (a known false alarm of GCC 12); the other builds keep it.
  add_compile_options(-fprofile-use -fprofile-partial-training -Wno-missing-profile
                      -Wno-error=coverage-mismatch -Wno-restrict)
else()
  message(FATAL_ERROR "KMDTA_PGO must be OFF, GENERATE or USE, not '${KMDTA_PGO}'")
endif()
message(STATUS "Profile-guided optimisation: ${KMDTA_PGO}")
