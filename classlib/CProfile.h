// The per-user profile of the application (HKCU\Software\Varnoke\Quillora3 on
// Windows): integers, texts and byte blocks under (section, key). Byte blocks are kept
// as texts of two upper-case hex digits per byte.
#pragma once

#ifdef _WIN32
// windows.h maps these names to its win.ini functions; take it in first so that the
// undefinitions below hold for every file that includes this header.
#include <windows.h>
#undef GetProfileInt
#undef GetProfileString
#undef WriteProfileString
#endif

#include <cstddef>

#include "classlib/CArray.h"
#include "classlib/CString.h"
#include "classlib/ProfileStore.h"

class CProfile {
 public:
  explicit CProfile(ProfileStore* store);  // store not owned

  // The default when the value is missing or not an integer.
  UINT GetProfileInt(const CString& section, const CString& key, int defaultValue);
  BOOL WriteProfileInt(const CString& section, const CString& key, int value);

  CString GetProfileString(const CString& section, const CString& key, const CString& defaultValue = CString());
  BOOL WriteProfileString(const CString& section, const CString& key, const CString& value);
  // A null value deletes the value; a null key deletes the whole section.
  BOOL WriteProfileString(const CString& section, const CString& key, std::nullptr_t);
  BOOL WriteProfileString(const CString& section, std::nullptr_t, std::nullptr_t);

  // FALSE with data empty when the value is missing or is not a well-formed hex text.
  BOOL GetProfileBinary(const CString& section, const CString& key, CByteArray& data);
  BOOL WriteProfileBinary(const CString& section, const CString& key, const BYTE* data, UINT size);

  static CString bytesToHex(const BYTE* data, UINT size);
  // FALSE (data empty) for an odd length or a character that is not a hex digit.
  static BOOL hexToBytes(const CString& text, CByteArray& data);

 private:
  ProfileStore* store_;  // not owned
};

// The process's profile: the registry on Windows, a memory store natively.
CProfile& AfxGetProfile();
