# quillora_benchmark(<file>_bench.cpp [LIBS libs...] [SOURCES more.cpp...] [TEST_ARGS args...])
# A Google Benchmark executable, built only by the benchmark build (QUILLORA_BENCHMARKS,
# preset native-bench: optimised, no sanitizers), which builds the target "benchmarks"
# only: these executables and the libraries they link. Each also gets a test that runs
# every benchmark once, briefly, so that the test run keeps them building and working;
# run the executable by hand for figures. TEST_ARGS go to that brief run only.
if(QUILLORA_BENCHMARKS)
  find_package(benchmark REQUIRED)
  add_custom_target(benchmarks)
endif()

function(quillora_benchmark source)
  if(NOT QUILLORA_BENCHMARKS)
    return()
  endif()
  cmake_parse_arguments(B "" "" "LIBS;SOURCES;TEST_ARGS" ${ARGN})
  get_filename_component(stem ${source} NAME_WE)
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" prefix "${rel}")
  set(target ${prefix}_${stem})
  add_executable(${target} ${source} ${B_SOURCES})
  target_link_libraries(${target} PRIVATE ${B_LIBS} benchmark::benchmark_main)
  add_dependencies(benchmarks ${target})
  add_test(NAME ${QUILLORA_BUILD_NAME}.${stem} COMMAND ${target} --benchmark_min_time=0.01 ${B_TEST_ARGS})
  set_tests_properties(${QUILLORA_BUILD_NAME}.${stem} PROPERTIES LABELS "${QUILLORA_BUILD_NAME}")
endfunction()
