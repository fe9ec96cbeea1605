# zlib, minizip and qrcodegen: Debian's -dev packages natively; for MinGW, zlib from
# Debian's mingw package and the other two from build/deps (scripts/setup builds them).
find_package(Threads REQUIRED)

if(WIN32)
  set(QUILLORA_DEPS_PREFIX "${CMAKE_SOURCE_DIR}/build/deps/${QUILLORA_TRIPLET}" CACHE PATH
      "Where scripts/setup installed minizip and qrcodegen for this compiler")
  if(NOT EXISTS "${QUILLORA_DEPS_PREFIX}/lib/libminizip.a")
    message(FATAL_ERROR "minizip for ${QUILLORA_TRIPLET} is missing: run scripts/setup")
  endif()
  find_library(ZLIB_STATIC libz.a REQUIRED)
  add_library(ZLIB::ZLIB STATIC IMPORTED)
  set_target_properties(ZLIB::ZLIB PROPERTIES IMPORTED_LOCATION "${ZLIB_STATIC}")

  add_library(Deps::minizip STATIC IMPORTED)
  set_target_properties(Deps::minizip PROPERTIES
    IMPORTED_LOCATION "${QUILLORA_DEPS_PREFIX}/lib/libminizip.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLORA_DEPS_PREFIX}/include"
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  add_library(Deps::qrcodegen STATIC IMPORTED)
  set_target_properties(Deps::qrcodegen PROPERTIES
    IMPORTED_LOCATION "${QUILLORA_DEPS_PREFIX}/lib/libqrcodegencpp.a"
    INTERFACE_INCLUDE_DIRECTORIES "${QUILLORA_DEPS_PREFIX}/include")
else()
  find_package(ZLIB REQUIRED)
  find_library(MINIZIP_LIB minizip REQUIRED)
  add_library(Deps::minizip UNKNOWN IMPORTED)
  set_target_properties(Deps::minizip PROPERTIES IMPORTED_LOCATION "${MINIZIP_LIB}"
    INTERFACE_LINK_LIBRARIES ZLIB::ZLIB)
  find_library(QRCODEGEN_LIB qrcodegencpp REQUIRED)
  add_library(Deps::qrcodegen UNKNOWN IMPORTED)
  set_target_properties(Deps::qrcodegen PROPERTIES IMPORTED_LOCATION "${QRCODEGEN_LIB}")
  find_package(benchmark QUIET)
endif()

# GoogleTest is compiled from the installed sources by every build.
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
