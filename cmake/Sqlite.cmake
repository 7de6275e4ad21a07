# SQLite compiled into the program from an amalgamation (see scripts/fetch-sqlite.sh), as the
# target SQLite::SQLite3 that find_package(SQLite3) would give.
#
# Against Debian's library this drops what the host database never uses; above all it has
# the lookaside allocator, which Debian leaves out. How deleted content is overwritten is set
# by the host database itself (secure_delete in hostdb/Core.cpp), the same with either library.
foreach(f sqlite3.c sqlite3.h sqlite_cfg.h)
  if(NOT EXISTS "${kmdta_sqlite_dir}/${f}")
    message(FATAL_ERROR "No ${f} in ${kmdta_sqlite_dir} (scripts/fetch-sqlite.sh makes it)")
  endif()
endforeach()
add_library(kmdta_sqlite STATIC "${kmdta_sqlite_dir}/sqlite3.c")
target_include_directories(kmdta_sqlite SYSTEM PUBLIC "${kmdta_sqlite_dir}")
# Third-party code: built optimised in every configuration, its warnings not ours.
target_compile_options(kmdta_sqlite PRIVATE -O2 -w)
target_compile_definitions(kmdta_sqlite PRIVATE
  _HAVE_SQLITE_CONFIG_H          # sqlite_cfg.h: pread/pwrite, fdatasync and the like
  SQLITE_THREADSAFE=1            # the background checkpoint has a connection of its own
  SQLITE_DEFAULT_MEMSTATUS=0     # no global mutex around every allocation
  SQLITE_OMIT_DEPRECATED
  SQLITE_OMIT_SHARED_CACHE
  SQLITE_OMIT_LOAD_EXTENSION
  SQLITE_LIKE_DOESNT_MATCH_BLOBS
  SQLITE_USE_ALLOCA
  SQLITE_TEMP_STORE=1)
find_package(Threads REQUIRED)
target_link_libraries(kmdta_sqlite PUBLIC Threads::Threads ${CMAKE_DL_LIBS} m)
add_library(SQLite::SQLite3 ALIAS kmdta_sqlite)
file(READ "${kmdta_sqlite_dir}/sqlite3.h" kmdta_sqlite_header LIMIT 200000)
string(REGEX MATCH "#define SQLITE_VERSION +\"([0-9.]+)\"" _ "${kmdta_sqlite_header}")
message(STATUS "SQLite: ${CMAKE_MATCH_1}, built from ${kmdta_sqlite_dir}")
