# quillora_test(<file>_test.cpp [LIBS libs...] [SOURCES more.cpp...] [THREADS] [OWN_MAIN]
#               [OPTIMIZED] [DESKTOP] [LOCKS names...] [PICTURES refs.png...]
#               [COST seconds] [ALONE cases...] [PROPERTIES ...])
# One GoogleTest executable per test file, named after its folder and file, and one CTest
# test <build>.<executable> that runs all its cases in one process (a process a case cost
# ~0.7 s under Wine, ~0.3 s under ASan); a failing case is named in the output's summary
# and in <executable>.xml beside it. ALONE lists cases (GoogleTest filters, "Suite.Case")
# that run as tests of their own, <build>.<case>, left out of the program's run: a case
# that may hang or crash, or one long enough to want a core of its own.
# THREADS marks tests that also run under ThreadSanitizer (the native-tsan build builds
# only those); OWN_MAIN is for test files that define main() (to act as a second process,
# say); OPTIMIZED keeps the build's optimisation for a test whose own code does heavy work;
# DESKTOP is for tests that must have the Wine desktop to themselves (quillora_desktop_locks);
# LOCKS names CTest resource locks of a Wine-wide object (a named shared table, say) that
# only some programs share: those never run side by side, while the rest of the desktop does.
# PICTURES are reference PNGs (paths from the test's folder) copied into "pictures/" of the
# test's working folder, where document/PictureTestSupport.h compares against them.
# COST is about how long the program's run takes on CI: CTest starts the costly ones first
# (a clean clone has no timings of an earlier run), so no long test starts last.
function(quillora_test source)
  cmake_parse_arguments(T "THREADS;OWN_MAIN;OPTIMIZED;DESKTOP" "COST" "LIBS;SOURCES;PICTURES;PROPERTIES;LOCKS;ALONE" ${ARGN})
  if(QUILLORA_SANITIZE STREQUAL "thread" AND NOT T_THREADS)
    return()
  endif()
  # The fuzz and benchmark builds build their own targets only (QuilloraFuzz.cmake,
  # QuilloraBenchmark.cmake).
  if(QUILLORA_SANITIZE STREQUAL "fuzzer" OR QUILLORA_BENCHMARKS)
    return()
  endif()
  get_filename_component(stem ${source} NAME_WE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(target ${prefix}_${stem})
  # The win32 build runs no test and ships none: its test programs are built only when
  # asked for by name.
  if(QUILLORA_CHECK_PE)
    add_executable(${target} EXCLUDE_FROM_ALL ${source} ${T_SOURCES})
  else()
    add_executable(${target} ${source} ${T_SOURCES})
  endif()
  foreach(picture ${T_PICTURES})
    get_filename_component(pictureName ${picture} NAME)
    configure_file(${CMAKE_CURRENT_SOURCE_DIR}/${picture} ${CMAKE_CURRENT_BINARY_DIR}/pictures/${pictureName} COPYONLY)
  endforeach()
  # Test sources unoptimised: they take a third of the time to compile, and what they
  # test (the libraries) keeps its optimisation.
  if(NOT T_OPTIMIZED)
    target_compile_options(${target} PRIVATE -O0)
  endif()
  quillora_fast_link(${target})
  if(T_OWN_MAIN)
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest)
  else()
    target_link_libraries(${target} PRIVATE ${T_LIBS} GTest::gmock GTest::gtest_main)
  endif()
  if(QUILLORA_RUN_TESTS)
    set(tests)
    set(rest)
    foreach(case ${T_ALONE})
      set(name ${QUILLORA_BUILD_NAME}.${case})
      string(REGEX REPLACE "[/*?:]" "_" file "${case}")
      add_test(NAME ${name} COMMAND ${target} --gtest_filter=${case}
               --gtest_output=xml:${target}.${file}.xml)
      list(APPEND tests ${name})
      string(APPEND rest ":${case}")
    endforeach()
    set(filter)
    if(rest)
      string(SUBSTRING "${rest}" 1 -1 rest)
      set(filter --gtest_filter=-${rest})
    endif()
    add_test(NAME ${QUILLORA_BUILD_NAME}.${target} COMMAND ${target} ${filter}
             --gtest_output=xml:${target}.xml)
    list(APPEND tests ${QUILLORA_BUILD_NAME}.${target})
    set_tests_properties(${tests} PROPERTIES LABELS "${QUILLORA_BUILD_NAME}" ${T_PROPERTIES})
    if(T_COST)
      set_tests_properties(${tests} PROPERTIES COST ${T_COST})
    elseif(T_DESKTOP)
      # The desktop's programs run one at a time: started first, they run beside the native
      # builds' tests, instead of one after another on an idle machine at the end.
      set_tests_properties(${tests} PROPERTIES COST 1000)
    endif()
    quillora_desktop_locks("${tests}" "${T_DESKTOP}" "${T_LOCKS}")
  endif()
endfunction()

# Every test program of the win64 build runs on the one Wine desktop of the run. A
# program marked DESKTOP must have it alone (a popup menu closes, a mouse capture goes
# when another test's window takes the activation): its tests take every one of the
# desktop's CTest locks, the tests of any other program one lock, in turn. So no other
# Wine program runs beside them, while the tests of the native builds do (RUN_SERIAL
# would stop those too). The tests of one program share its lock.
set(QUILLORA_DESKTOP_LOCKS 16)
function(quillora_desktop_locks tests exclusive extra)
  if(NOT WIN32)
    return()
  endif()
  if(exclusive)
    set(locks)
    foreach(i RANGE 1 ${QUILLORA_DESKTOP_LOCKS})
      list(APPEND locks desktop.${i})
    endforeach()
  else()
    get_property(next GLOBAL PROPERTY QUILLORA_NEXT_DESKTOP_LOCK)
    if(NOT next)
      set(next 0)
    endif()
    math(EXPR slot "${next} % ${QUILLORA_DESKTOP_LOCKS} + 1")
    math(EXPR next "${next} + 1")
    set_property(GLOBAL PROPERTY QUILLORA_NEXT_DESKTOP_LOCK ${next})
    set(locks desktop.${slot})
  endif()
  list(APPEND locks ${extra})
  set_tests_properties(${tests} PROPERTIES RESOURCE_LOCK "${locks}")
endfunction()

# The win32 build cannot run its binaries: each one gets a static check instead
# (PE32, only system DLLs imported, no MinGW runtime DLL).
function(quillora_check_binary target)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_CHECKED_TARGETS ${target})
  if(QUILLORA_CHECK_PE)
    add_test(NAME ${QUILLORA_BUILD_NAME}.pe.${target}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-pe ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}>)
    set_tests_properties(${QUILLORA_BUILD_NAME}.pe.${target} PROPERTIES LABELS "${QUILLORA_BUILD_NAME}")
  endif()
endfunction()

# Pixel rules round every float step to single precision; on i686 the x87 unit would widen
# them. The win32 build checks that a library of pixel code uses no x87 instruction.
function(quillora_check_sse_float target)
  set_property(GLOBAL APPEND PROPERTY QUILLORA_CHECKED_TARGETS ${target})
  if(QUILLORA_CHECK_PE)
    add_test(NAME ${QUILLORA_BUILD_NAME}.x87.${target}
      COMMAND ${CMAKE_SOURCE_DIR}/cmake/check-sse-float ${CMAKE_OBJDUMP} $<TARGET_FILE:${target}>)
    set_tests_properties(${QUILLORA_BUILD_NAME}.x87.${target} PROPERTIES LABELS "${QUILLORA_BUILD_NAME}")
  endif()
endfunction()

# quillora_check_zip(<name> <fixture> <archive[=entries]>...): python's zipfile reads the
# archives that the fixture's test left in its working folder (see cmake/check-zip).
function(quillora_check_zip name fixture)
  if(NOT QUILLORA_RUN_TESTS OR QUILLORA_SANITIZE MATCHES "^(thread|fuzzer)$")
    return()
  endif()
  find_program(PYTHON3_PROGRAM python3 REQUIRED)
  add_test(NAME ${QUILLORA_BUILD_NAME}.${name}
    COMMAND ${PYTHON3_PROGRAM} ${CMAKE_SOURCE_DIR}/cmake/check-zip ${ARGN}
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  set_tests_properties(${QUILLORA_BUILD_NAME}.${name} PROPERTIES
    FIXTURES_REQUIRED ${fixture} LABELS "${QUILLORA_BUILD_NAME}")
endfunction()

# What the win32 build builds (its preset's target): the binaries a user installs and the
# other binaries and libraries its static checks read; not the test programs or the
# libraries only they use. Called once, after every folder.
function(quillora_checked_target)
  get_property(targets GLOBAL PROPERTY QUILLORA_CHECKED_TARGETS)
  add_custom_target(checked)
  if(targets)
    add_dependencies(checked ${targets})
  endif()
endfunction()
