// Wide text of the class library: UTF-16 code units, as Windows keeps them. Natively
// the code unit is char16_t; constructors from wchar_t (UTF-32 there) convert. Narrow
// text never converts silently: it is UTF-8 (fromUtf8, or the explicit constructor) or
// the ANSI code page of Win32 "A" functions and the trace (fromAnsi), and the caller
// says which. Positions and lengths count UTF-16 code units.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>
#include <string_view>

#include "os/Types.h"
#include "os/Utf16.h"

class CString {
 public:
  using XCHAR = quillora::os::Utf16Char;
  using PCXSTR = const XCHAR*;
  using PXSTR = XCHAR*;

  CString() = default;
  CString(std::nullptr_t) {}
  CString(PCXSTR text);  // null gives the empty string
  CString(PCXSTR text, int length);
  explicit CString(XCHAR ch, int repeat = 1);
  explicit CString(const char* utf8);  // UTF-8; null gives the empty string
#ifndef _WIN32
  CString(const wchar_t* text);
#endif
  explicit CString(quillora::os::Utf16String text) : str_(std::move(text)) {}

  static CString fromUtf8(std::string_view text);
  // 8-bit text of the system's ANSI code page (natively taken as UTF-8).
  static CString fromAnsi(std::string_view text);
  std::string toUtf8() const;
  std::wstring toWide() const;
  const quillora::os::Utf16String& str() const { return str_; }

  int GetLength() const { return static_cast<int>(str_.size()); }
  bool IsEmpty() const { return str_.empty(); }
  void Empty() { str_.clear(); }
  // Out-of-range positions read as 0 and are not written.
  XCHAR GetAt(int index) const;
  void SetAt(int index, XCHAR ch);
  XCHAR operator[](int index) const { return GetAt(index); }
  PCXSTR GetString() const { return str_.c_str(); }
  operator PCXSTR() const { return str_.c_str(); }

  CString& operator=(const CString&) = default;
  CString& operator=(CString&&) = default;
  CString(const CString&) = default;
  CString(CString&&) = default;
  CString& operator=(XCHAR ch);

  CString& operator+=(const CString& text);
  CString& operator+=(XCHAR ch);
  void Append(PCXSTR text, int length);
  void AppendChar(XCHAR ch) { str_ += ch; }

  // Ordinal comparison by code unit: < 0, 0 or > 0.
  int Compare(const CString& other) const;
  // Compares after folding ASCII and Latin-1 letters to lower case.
  int CompareNoCase(const CString& other) const;

  void Format(const wchar_t* format, ...);
  void FormatV(const wchar_t* format, va_list args);
  void AppendFormat(const wchar_t* format, ...);

  // Ranges are clamped to the text, as the Windows class library does.
  CString Mid(int first) const;
  CString Mid(int first, int count) const;
  CString Left(int count) const;
  CString Right(int count) const;
  CString SpanIncluding(const CString& chars) const;
  CString SpanExcluding(const CString& chars) const;

  // -1 when not found or start lies past the end.
  int Find(XCHAR ch, int start = 0) const;
  int Find(const CString& sub, int start = 0) const;
  int ReverseFind(XCHAR ch) const;
  int FindOneOf(const CString& chars) const;

  // Each returns the number of replacements or removals.
  int Replace(XCHAR oldChar, XCHAR newChar);
  int Replace(const CString& oldText, const CString& newText);
  int Remove(XCHAR ch);
  // Each returns the new length.
  int Insert(int index, XCHAR ch);
  int Insert(int index, const CString& text);
  int Delete(int index, int count = 1);

  CString& Trim();
  CString& Trim(XCHAR ch);
  CString& Trim(const CString& chars);
  CString& TrimLeft();
  CString& TrimLeft(XCHAR ch);
  CString& TrimLeft(const CString& chars);
  CString& TrimRight();
  CString& TrimRight(XCHAR ch);
  CString& TrimRight(const CString& chars);

  CString& MakeUpper();
  CString& MakeLower();
  CString& MakeReverse();

  // Next token after start, skipping leading delimiters; start becomes -1 and the
  // result empty when no token is left.
  CString Tokenize(const CString& delimiters, int& start) const;

  // Raw access for Win32 calls: the buffer holds at least minLength characters plus a
  // terminating 0; ReleaseBuffer(-1) takes the length up to the first 0.
  PXSTR GetBuffer(int minLength = 0);
  PXSTR GetBufferSetLength(int length);
  void ReleaseBuffer(int newLength = -1);

  friend CString operator+(const CString& a, const CString& b);
  friend CString operator+(const CString& a, XCHAR b);
  friend CString operator+(XCHAR a, const CString& b);
  friend CString operator+(const CString& a, PCXSTR b) { return a + CString(b); }
  friend CString operator+(PCXSTR a, const CString& b) { return CString(a) + b; }
#ifndef _WIN32
  friend CString operator+(const CString& a, const wchar_t* b) { return a + CString(b); }
  friend CString operator+(const wchar_t* a, const CString& b) { return CString(a) + b; }
#endif

  friend bool operator==(const CString& a, const CString& b) { return a.str_ == b.str_; }
  friend bool operator==(const CString& a, PCXSTR b) { return a.Compare(CString(b)) == 0; }
  friend bool operator==(PCXSTR a, const CString& b) { return b.Compare(CString(a)) == 0; }
#ifndef _WIN32
  friend bool operator==(const CString& a, const wchar_t* b) { return a == CString(b); }
  friend bool operator==(const wchar_t* a, const CString& b) { return CString(a) == b; }
#endif
  template <typename T>
  friend bool operator!=(const CString& a, const T& b) { return !(a == b); }
  friend bool operator<(const CString& a, const CString& b) { return a.Compare(b) < 0; }

 private:
  int clampIndex(int index) const;

  quillora::os::Utf16String str_;
};

// Hash of the text for the class library's maps.
UINT HashKey(const CString& key);
