# encoder_libs: the recorder's encoder libraries for this build (openh264's encoder half
# and vo-aacenc, with their headers under <wels/...> and <vo-aacenc/...>), built from
# Debian's source packages by scripts/setup into build/deps/<key>/encoders. The key is the
# MinGW triplet, or native for every Linux build (the libraries are not instrumented; the
# sanitizers' own code is enough around them).
# ENCODER_LICENCES (also the target's property QUILLORA_LICENCES) names the licence texts
# that go beside a product linking them.
if(WIN32)
  set(encoders_key ${QUILLORA_TRIPLET})
else()
  set(encoders_key native)
endif()
set(ENCODERS_DIR "${CMAKE_SOURCE_DIR}/build/deps/${encoders_key}/encoders")
if(NOT EXISTS "${ENCODERS_DIR}/.key")
  message(FATAL_ERROR "The encoder libraries for ${encoders_key} are missing from "
                      "${ENCODERS_DIR}: run scripts/setup")
endif()
set(ENCODER_LICENCES
    "${ENCODERS_DIR}/licences/openh264-LICENSE.txt"
    "${ENCODERS_DIR}/licences/vo-aacenc-LICENSE.txt"
    "${ENCODERS_DIR}/licences/vo-aacenc-NOTICE.txt")

add_library(encoder_libs INTERFACE IMPORTED GLOBAL)
set(encoder_link
    "${ENCODERS_DIR}/lib/libencoder.a"
    "${ENCODERS_DIR}/lib/libprocessing.a"
    "${ENCODERS_DIR}/lib/libcommon.a"
    "${ENCODERS_DIR}/lib/libvo-aacenc.a")
if(NOT WIN32)
  list(APPEND encoder_link pthread m)
endif()
set_target_properties(encoder_libs PROPERTIES
  INTERFACE_INCLUDE_DIRECTORIES "${ENCODERS_DIR}/include"
  INTERFACE_LINK_LIBRARIES "${encoder_link}"
  QUILLORA_LICENCES "${ENCODER_LICENCES}")
