# Test-only hooks: environment variables through which the tests steer the program. Only a
# build with KMDTA_TEST_HOOKS compiles them in (the option is on when the tests are built;
# scripts/build-release.sh turns it off): in the program users get, a stray variable must
# neither move due dates and file names nor load foreign code.
#
#   variable        the source that reads it    its library
set(KMDTA_TEST_HOOK_ROWS
  KMDTA_NOW         src/host/Clock.cpp          kmdta_host   # fixes "now"
  KMDTA_PAYLIB      src/sepa/modDTA30.cpp       kmdta_sepa   # loads another payment library
  KMDTA_COMPUTER    src/common/Computer.cpp     kmdta_common # names another computer
)
# tests/release checks that the release build's objects of these sources name no variable.
if(CMAKE_SCRIPT_MODE_FILE OR NOT KMDTA_TEST_HOOKS)
  return()
endif()

# The macro goes to these sources alone: the rest of the build compiles as in the release.
set(rows ${KMDTA_TEST_HOOK_ROWS})
while(rows)
  list(POP_FRONT rows variable source library)
  set_property(SOURCE ${source} TARGET_DIRECTORY ${library}
               APPEND PROPERTY COMPILE_DEFINITIONS KMDTA_TEST_HOOKS)
endwhile()
message(STATUS "Test hooks: compiled in (KMDTA_TEST_HOOKS)")
