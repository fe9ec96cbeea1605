/*
 * Reads and writes application settings through a ProfileStore, turning its bool results into BOOL
 * and missing values into the caller's defaults. Byte blocks have no storage form of their own
 * here: they pass through bytesToHex and hexToBytes and travel as strings. AfxGetProfile supplies
 * one shared instance, with the store chosen by platform.
 */
#include "classlib/CProfile.h"

#include "classlib/MemoryProfileStore.h"
#ifdef _WIN32
#include "classlib/RegistryProfileStore.h"
#endif

namespace {

int hexDigit(CString::XCHAR c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

}  // namespace

CProfile::CProfile(ProfileStore* store) : store_(store) {}

UINT CProfile::GetProfileInt(const CString& section, const CString& key, int defaultValue) {
  uint32_t value;
  // A negative default comes back as its unsigned bit pattern; casting the result to int restores
  // it.
  return store_->readInt(section, key, &value) ? value : static_cast<UINT>(defaultValue);
}

BOOL CProfile::WriteProfileInt(const CString& section, const CString& key, int value) {
  return store_->writeInt(section, key, static_cast<uint32_t>(value)) ? TRUE : FALSE;
}

CString CProfile::GetProfileString(const CString& section, const CString& key, const CString& defaultValue) {
  CString value;
  return store_->readString(section, key, &value) ? value : defaultValue;
}

BOOL CProfile::WriteProfileString(const CString& section, const CString& key, const CString& value) {
  return store_->writeString(section, key, value) ? TRUE : FALSE;
}

BOOL CProfile::WriteProfileString(const CString& section, const CString& key, std::nullptr_t) {
  return store_->deleteValue(section, key) ? TRUE : FALSE;
}

// Overload choice does the work: a null key selects this one and drops the section, while a real
// key with a null value selects the one above.
BOOL CProfile::WriteProfileString(const CString& section, std::nullptr_t, std::nullptr_t) {
  return store_->deleteSection(section) ? TRUE : FALSE;
}

BOOL CProfile::GetProfileBinary(const CString& section, const CString& key, CByteArray& data) {
  data.RemoveAll();
  CString text;
  if (!store_->readString(section, key, &text)) return FALSE;
  return hexToBytes(text, data);
}

BOOL CProfile::WriteProfileBinary(const CString& section, const CString& key, const BYTE* data, UINT size) {
  return store_->writeString(section, key, bytesToHex(data, size)) ? TRUE : FALSE;
}

CString CProfile::bytesToHex(const BYTE* data, UINT size) {
  static const char kDigits[] = "0123456789ABCDEF";
  CString text;
  CString::PXSTR out = text.GetBufferSetLength(static_cast<int>(size * 2));
  for (UINT i = 0; i < size; ++i) {
    // The high four bits come first: 0xA5 gives index 10, then 5, and so the text A5.
    out[2 * i] = static_cast<CString::XCHAR>(kDigits[data[i] >> 4]);
    out[2 * i + 1] = static_cast<CString::XCHAR>(kDigits[data[i] & 15]);
  }
  return text;
}

BOOL CProfile::hexToBytes(const CString& text, CByteArray& data) {
  data.RemoveAll();
  const int length = text.GetLength();
  if (length % 2 != 0) return FALSE;
  // Decodes into a local array, so a bad digit halfway leaves data empty rather than partly
  // filled.
  CByteArray bytes;
  bytes.SetSize(length / 2);
  for (int i = 0; i < length; i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return FALSE;
    // For A5 the digits are 10 and 5, and 10 * 16 + 5 = 165.
    bytes[i / 2] = static_cast<BYTE>(high * 16 + low);
  }
  data = std::move(bytes);
  return TRUE;
}

CProfile& AfxGetProfile() {
#ifdef _WIN32
  static RegistryProfileStore store;
#else
  static MemoryProfileStore store;
#endif
  // Both objects are created on the first call and live until the process ends. The store comes
  // first because the profile keeps a pointer to it, and statics are destroyed in reverse order.
  static CProfile profile(&store);
  return profile;
}
