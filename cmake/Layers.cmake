# Include folders per library: the build holds the layers.
#
#   app -> entry -> (sepa, dtaus, ui -> debitlist) -> common -> host
#   platform/hostdb, platform/spreadsheet -> host;  platform/paylib stands alone
#   standards (the rules of IBAN, SEPA countries and creditor identifier) needs nothing;
#   common and platform/paylib both use it
#   platform/hostimport -> hostdb
#   platform/hostreturns (returned debits from the bank) -> hostdb, paylib (its escaping)
#   platform/hostapp (the host's window) -> entry, debitlist, hostdb, hostimport, hostreturns, paylib
#
# Headers are included by their folder, "common/CConfig.h" or "hostdb/HostDb.h", but nothing
# puts the whole of src/ or platform/ on the include path. Each library exports an include
# folder of its own in the build tree, build/include/<library>/, that holds one link, named
# like the library's folder, to its sources. A file therefore finds the headers of its own
# library and of the libraries it links, and no others: a file under src/ that includes a
# platform header, or a layer that includes one above it, does not compile. The rows of
# tests/layers/CMakeLists.txt check that this stays so.
#
#   kmdta_public_headers(<library> <folder>)
#
# <folder> is the name the includes use ("common", "hostdb"); the link points to the folder
# of the CMakeLists.txt that calls it.
function(kmdta_public_headers library folder)
  set(root "${CMAKE_BINARY_DIR}/include/${library}")
  file(MAKE_DIRECTORY "${root}")
  file(CREATE_LINK "${CMAKE_CURRENT_SOURCE_DIR}" "${root}/${folder}" SYMBOLIC)
  target_include_directories(${library} PUBLIC "${root}")
endfunction()
