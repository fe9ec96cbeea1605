# Flags shared by every target of a build.
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_C_STANDARD 11)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  # Hits whatever the clone's path (CI builds a fresh clone wherever it likes): paths in
  # the tree are hashed relative to the build folder, the build folder itself is not, and
  # the one option that names the clone's path maps it away, so it is left out. The
  # precompiled headers (QuilloraPch.cmake) are cached too, and so are the files read
  # with them, though the header was made a moment before.
  set(quillora_ccache env CCACHE_BASEDIR=${CMAKE_SOURCE_DIR} CCACHE_NOHASHDIR=true
      "CCACHE_IGNOREOPTIONS=-fmacro-prefix-map=*"
      CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE_PROGRAM})
  set(CMAKE_C_COMPILER_LAUNCHER ${quillora_ccache})
  set(CMAKE_CXX_COMPILER_LAUNCHER ${quillora_ccache})
endif()

if(NOT CMAKE_BUILD_TYPE)
  set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "" FORCE)
endif()

# Pixel rules are computed in single-precision floats; no build may fuse or widen them.
add_compile_options(-Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers -ffp-contract=off)
# Source paths in traces and binaries are relative to the repository, not this machine.
add_compile_options(-fmacro-prefix-map=${CMAKE_SOURCE_DIR}/=)

if(WIN32)
  add_compile_definitions(UNICODE _UNICODE NOMINMAX WIN32_LEAN_AND_MEAN _WIN32_WINNT=0x0601 WINVER=0x0601)
  if(CMAKE_SIZEOF_VOID_P EQUAL 4)
    add_compile_options(-msse2 -mfpmath=sse)
    # These binaries never run here: each gets a static check instead.
    set(QUILLORA_RUN_TESTS OFF)
    set(QUILLORA_CHECK_PE ON)
  else()
    set(CMAKE_CROSSCOMPILING_EMULATOR "${CMAKE_SOURCE_DIR}/cmake/wine-run;${CMAKE_BINARY_DIR}/wineprefix")
  endif()
  # Debug info makes the static Windows binaries huge and slow to link; the native build is where we debug.
  set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2")
  set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2")
else()
  if(QUILLORA_SANITIZE STREQUAL "address")
    # float-cast-overflow is not part of "undefined" in GCC; pixel code converts floats a lot.
    add_compile_options(-fsanitize=address,undefined,float-cast-overflow
                        -fno-sanitize-recover=undefined,float-cast-overflow -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined,float-cast-overflow)
  elseif(QUILLORA_SANITIZE STREQUAL "fuzzer")
    # Coverage for libFuzzer in every library; fuzz executables add -fsanitize=fuzzer.
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined
                        -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
  elseif(QUILLORA_SANITIZE STREQUAL "thread")
    add_compile_options(-fsanitize=thread)
    add_link_options(-fsanitize=thread)
  endif()
  if(QUILLORA_BENCHMARKS)
    # Measured as the Windows builds ship: -O2, no sanitizers, asserts off.
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O2 -g -DNDEBUG")
  else()
    # Sanitized code at -O1 keeps the pixel tests quick; line tables are all a sanitizer's
    # trace needs, and full debug info made each sanitized build 6 GB.
    set(CMAKE_CXX_FLAGS_RELWITHDEBINFO "-O1 -g1")
    set(CMAKE_C_FLAGS_RELWITHDEBINFO "-O1 -g1")
  endif()
endif()

# The lock rules written as annotations (os/ThreadAnnotations.h) are checked by clang's
# thread-safety analysis; of our builds, native-fuzz is the clang one. A broken rule fails
# the build.
function(quillora_thread_safety_checks target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    target_compile_options(${target} PRIVATE -Wthread-safety -Werror=thread-safety)
  endif()
endfunction()

# Test programs link with LLVM's lld where it is installed (Debian's lld): a static MinGW
# link with GNU ld took 2-30 s a program, and they are hundreds. What ships, and what a
# benchmark times, keeps GNU ld. The MinGW compilers call GNU ld whatever -fuse-ld says,
# so there the driver runs its link step through cmake/link-with-lld.
find_program(QUILLORA_LLD ld.lld)
function(quillora_fast_link target)
  if(NOT QUILLORA_LLD)
    return()
  endif()
  if(WIN32)
    target_link_options(${target} PRIVATE "SHELL:-wrapper ${CMAKE_SOURCE_DIR}/cmake/link-with-lld" -fno-use-linker-plugin)
  else()
    target_link_options(${target} PRIVATE -fuse-ld=lld)
  endif()
endfunction()
