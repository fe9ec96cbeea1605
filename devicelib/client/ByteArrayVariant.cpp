/*
 * Copies raw bytes into a COM safe array and back again. Each direction makes its own copy, so the
 * caller's block and the VARIANT never share memory. The outputs are filled only after every step
 * has succeeded, so a failed call hands over nothing to free.
 */
#include "devicelib/client/ByteArrayVariant.h"

#include <cstring>
#include <new>

namespace qm8_hid_library {

int ByteArrayToVariant(const uint8_t* bytes, uint32_t length, VARIANT* out) {
  if (!out || (!bytes && length != 0)) return 0;
  SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, length);
  if (!array) return 0;
  if (length != 0) {
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data))) {
      SafeArrayDestroy(array);
      return 0;
    }
    std::memcpy(data, bytes, length);
    SafeArrayUnaccessData(array);
  }
  // VariantInit sets the type without freeing earlier contents, so out must not hold anything that
  // still needs VariantClear.
  VariantInit(out);
  out->vt = VT_ARRAY | VT_UI1;
  out->parray = array;
  return 1;
}

int VariantToByteArray(const VARIANT* in, uint8_t** bytes, uint32_t* length) {
  if (!in || !bytes || !length) return 0;
  *bytes = nullptr;
  *length = 0;
  // Only a one-dimensional byte array, directly or by reference; anything else is not
  // read as bytes.
  SAFEARRAY* array = nullptr;
  if (in->vt == (VT_ARRAY | VT_UI1))
    array = in->parray;
  else if (in->vt == (VT_ARRAY | VT_UI1 | VT_BYREF) && in->pparray)
    array = *in->pparray;
  if (!array || SafeArrayGetDim(array) != 1 || SafeArrayGetElemsize(array) != 1) return 0;
  LONG lower = 0, upper = -1;
  if (FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper))) return 0;
  if (upper < lower) return 0;
  // Both bounds are inclusive and need not start at 0: -1 to 2 gives 4 elements. Widening to 64
  // bits keeps the subtraction from overflowing LONG.
  const uint32_t count = static_cast<uint32_t>(int64_t{upper} - lower + 1);
  void* data = nullptr;
  if (FAILED(SafeArrayAccessData(array, &data))) return 0;
  uint8_t* block = new (std::nothrow) uint8_t[count];
  if (block) std::memcpy(block, data, count);
  // Unlocked before the allocation is checked, so a failed new does not leave the caller's array
  // locked.
  SafeArrayUnaccessData(array);
  if (!block) return 0;
  *bytes = block;
  *length = count;
  return 1;
}

}  // namespace qm8_hid_library
