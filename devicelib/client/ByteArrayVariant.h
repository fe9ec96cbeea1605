#pragma once
// Byte blocks to and from the byte arrays COM clients pass in a VARIANT.
// clang-format off
#include <windows.h>
#include <oleauto.h>
// clang-format on

#include <cstdint>

namespace qm8_hid_library {

// 1 and a VT_ARRAY | VT_UI1 VARIANT holding a copy of the bytes (lower bound 0); 0 when
// the array cannot be made.
int ByteArrayToVariant(const uint8_t* bytes, uint32_t length, VARIANT* out);
// 1 and a new block (freed by the caller with delete[]) of the VARIANT's byte array
// elements; 0 when it holds no byte array or no element.
int VariantToByteArray(const VARIANT* in, uint8_t** bytes, uint32_t* length);

}  // namespace qm8_hid_library
