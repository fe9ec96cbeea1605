# pdf_engine_libs: the PDF engine's libraries for this build (mupdf's headers, mupdf, the
# libraries it bundles, libjpeg and zlib, in link order), built from Debian's source
# packages by scripts/setup into build/deps/<key>/pdf-engine. The key is the MinGW triplet,
# native-fuzz for the fuzz build (instrumented like it) or native for the other Linux builds.
# PDF_ENGINE_LICENCES (also the target's property QUILLORA_LICENCES) names the licence texts
# that go beside the engine DLL.
if(WIN32)
  set(pdf_engine_key ${QUILLORA_TRIPLET})
elseif(QUILLORA_SANITIZE STREQUAL "fuzzer")
  set(pdf_engine_key native-fuzz)
else()
  set(pdf_engine_key native)
endif()
set(PDF_ENGINE_DIR "${CMAKE_SOURCE_DIR}/build/deps/${pdf_engine_key}/pdf-engine")
if(NOT EXISTS "${PDF_ENGINE_DIR}/.key")
  message(FATAL_ERROR "The PDF engine's libraries for ${pdf_engine_key} are missing from "
                      "${PDF_ENGINE_DIR}: run scripts/setup")
endif()
set(PDF_ENGINE_LICENCES "${PDF_ENGINE_DIR}/QuilloraPdf-licences.txt")

add_library(pdf_engine_libs INTERFACE IMPORTED GLOBAL)
set(pdf_engine_link
    "${PDF_ENGINE_DIR}/lib/libmupdf.a"
    "${PDF_ENGINE_DIR}/lib/libmupdf-third.a"
    "${PDF_ENGINE_DIR}/lib/libjpeg.a"
    ZLIB::ZLIB)
if(NOT WIN32)
  list(APPEND pdf_engine_link m)
endif()
set_target_properties(pdf_engine_libs PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${PDF_ENGINE_DIR}/include"
  INTERFACE_LINK_LIBRARIES "${pdf_engine_link}"
  QUILLORA_LICENCES "${PDF_ENGINE_LICENCES}")
