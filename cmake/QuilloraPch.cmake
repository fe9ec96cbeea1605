# Precompiled headers for the Windows builds. windows.h and the standard headers take a
# MinGW compiler 1-3 s to read, more than most of our files take to compile after them:
# each source that includes windows.h (directly or through our headers; found by
# cmake/windows-sources) gets them precompiled, made once for the libraries and programs
# and once for the test programs (built unoptimised, with GoogleTest). Other sources read
# their headers as ever: a precompiled header costs a second to load. Only system and
# GoogleTest headers are precompiled, so each file still includes what it uses.
# Called once, after every folder. CMAKE_DISABLE_PRECOMPILE_HEADERS=ON turns it off.
set(QUILLORA_PCH_HEADERS
    <windows.h> <algorithm> <atomic> <chrono> <cmath> <cstdint> <cstdio> <cstdlib> <cstring>
    <cwchar> <functional> <map> <memory> <mutex> <string> <utility> <vector>)

# Every target defined in a folder and the folders below it.
function(quillora_targets_below folder out)
  get_property(found DIRECTORY ${folder} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subfolders DIRECTORY ${folder} PROPERTY SUBDIRECTORIES)
  foreach(subfolder ${subfolders})
    quillora_targets_below(${subfolder} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

function(quillora_windows_pch)
  if(NOT WIN32 OR CMAKE_DISABLE_PRECOMPILE_HEADERS)
    return()
  endif()
  find_program(QUILLORA_PYTHON python3)
  if(NOT QUILLORA_PYTHON)
    return()
  endif()
  execute_process(COMMAND ${QUILLORA_PYTHON} ${CMAKE_SOURCE_DIR}/cmake/windows-sources ${CMAKE_SOURCE_DIR}
                  OUTPUT_VARIABLE windows_sources RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(WARNING "cmake/windows-sources failed: no precompiled headers")
    return()
  endif()
  string(REPLACE "\n" ";" windows_sources "${windows_sources}")

  add_library(quillora_pch OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch/Pch.cpp)
  target_precompile_headers(quillora_pch PRIVATE ${QUILLORA_PCH_HEADERS})
  add_library(quillora_test_pch OBJECT EXCLUDE_FROM_ALL ${CMAKE_SOURCE_DIR}/cmake/pch/Pch.cpp)
  target_compile_options(quillora_test_pch PRIVATE -O0)
  target_link_libraries(quillora_test_pch PRIVATE GTest::gmock GTest::gtest)
  target_precompile_headers(quillora_test_pch PRIVATE ${QUILLORA_PCH_HEADERS} <gmock/gmock.h> <gtest/gtest.h>)

  quillora_targets_below(${CMAKE_SOURCE_DIR} targets)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$"
       OR target MATCHES "^quillora_(test_)?pch$")
      continue()
    endif()
    get_target_property(folder ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    set(windows)
    set(others)
    foreach(source ${sources})
      if(source MATCHES "^\\$<")
        continue()
      endif()
      if(NOT IS_ABSOLUTE ${source})
        set(source ${folder}/${source})
      endif()
      if(source MATCHES "\\.(cpp|cc|c)$")
        if(source MATCHES "\\.cpp$" AND source IN_LIST windows_sources)
          list(APPEND windows ${source})
        else()
          list(APPEND others ${source})
        endif()
      endif()
    endforeach()
    if(NOT windows)
      continue()
    endif()
    # The test programs are built -O0 (QuilloraTest.cmake).
    get_target_property(options ${target} COMPILE_OPTIONS)
    if("-O0" IN_LIST options)
      target_precompile_headers(${target} REUSE_FROM quillora_test_pch)
    else()
      target_precompile_headers(${target} REUSE_FROM quillora_pch)
    endif()
    if(others)
      set_source_files_properties(${others} TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
    endif()
  endforeach()
endfunction()
