# quillora_fuzzer(<name> SOURCES files... [LIBS libs...] CORPUS <dir> [SECONDS n]
#                 [FULL_SECONDS n])
# A libFuzzer target for a parser of outside input, built only by the fuzz build
# (QUILLORA_SANITIZE=fuzzer, preset native-fuzz), and a test that runs it for a bounded
# time (SECONDS, 12 by default) on a scratch copy of the small seed corpus committed in
# <dir>, so the repository's corpus never changes. FULL_SECONDS is a longer run of a
# target whose seeds hold what such a run found: a fuzz build configured with
# -DQUILLORA_FUZZ_FULL=ON runs that one in place of the short one. The fuzz build builds
# the target "fuzzers" only: these executables and the libraries they link.
if(QUILLORA_SANITIZE STREQUAL "fuzzer")
  add_custom_target(fuzzers)
  option(QUILLORA_FUZZ_FULL "Fuzz targets run their full-length budget (FULL_SECONDS)" OFF)
endif()

function(quillora_fuzzer name)
  if(NOT QUILLORA_SANITIZE STREQUAL "fuzzer")
    return()
  endif()
  cmake_parse_arguments(F "" "CORPUS;SECONDS;FULL_SECONDS" "SOURCES;LIBS" ${ARGN})
  if(NOT F_SOURCES OR NOT F_CORPUS)
    message(FATAL_ERROR "quillora_fuzzer(${name}) needs SOURCES and CORPUS")
  endif()
  if(NOT F_SECONDS)
    set(F_SECONDS 12)
  endif()
  if(QUILLORA_FUZZ_FULL AND F_FULL_SECONDS)
    set(F_SECONDS ${F_FULL_SECONDS})
  endif()
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(target ${prefix}_${name})
  add_executable(${target} ${F_SOURCES})
  quillora_fast_link(${target})
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  add_dependencies(fuzzers ${target})

  set(test_name ${QUILLORA_BUILD_NAME}.${name})
  add_test(NAME ${test_name}
    COMMAND ${CMAKE_SOURCE_DIR}/cmake/run-fuzzer $<TARGET_FILE:${target}>
            ${CMAKE_CURRENT_SOURCE_DIR}/${F_CORPUS} ${CMAKE_CURRENT_BINARY_DIR}/${name}.run ${F_SECONDS})
  math(EXPR limit "${F_SECONDS} + 60")
  set_tests_properties(${test_name} PROPERTIES LABELS "${QUILLORA_BUILD_NAME}" TIMEOUT ${limit}
                                               COST ${F_SECONDS})
endfunction()
