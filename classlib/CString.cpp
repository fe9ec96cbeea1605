/*
 * Implements a string of UTF-16 units on top of one standard string, str_. Text in other encodings
 * is converted on the way in or out by the os helpers, and formatting goes through appendFormatV.
 * Positions and counts are signed, so methods clamp or reject them before the cast to size_t,
 * where a negative number would become huge. Many editing methods change str_ in place and return
 * the string for chaining, or a count or the new length.
 */
#include "classlib/CString.h"

#include <algorithm>

#include "classlib/TextFormat.h"
#include "os/AnsiText.h"

namespace {

using XCHAR = CString::XCHAR;

// Covers ASCII and the Latin-1 letters, whose two cases lie 32 apart; other letters stay as they
// are. 0xD7 is the multiplication sign and has no lower case.
XCHAR foldLower(XCHAR c) {
  if (c >= 'A' && c <= 'Z') return static_cast<XCHAR>(c + 32);
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<XCHAR>(c + 32);
  return c;
}

// Mirrors foldLower, leaving out the division sign 0xF7. The range stops at 0xFE because the
// capital of 0xFF is not 32 below it.
XCHAR foldUpper(XCHAR c) {
  if (c >= 'a' && c <= 'z') return static_cast<XCHAR>(c - 32);
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<XCHAR>(c - 32);
  return c;
}

// Decides what the plain Trim methods remove. The no-break space 0xA0 counts as a blank, but the
// zero-width space 0x200B lies outside the range and is kept.
bool isSpace(XCHAR c) {
  return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || (c >= 0x2000 && c <= 0x200A) ||
         c == 0x2028 || c == 0x2029 || c == 0x3000;
}

size_t textLength(const XCHAR* text) {
  size_t n = 0;
  while (text[n]) ++n;
  return n;
}

}  // namespace

CString::CString(PCXSTR text) {
  if (text) str_.assign(text, textLength(text));
}

// Takes exactly length units, zeros included, whereas the constructor above stops at the first
// zero.
CString::CString(PCXSTR text, int length) {
  if (text && length > 0) str_.assign(text, static_cast<size_t>(length));
}

CString::CString(XCHAR ch, int repeat) {
  if (repeat > 0) str_.assign(static_cast<size_t>(repeat), ch);
}

CString::CString(const char* utf8) {
  if (utf8) str_ = quillora::os::utf8ToUtf16(utf8);
}

#ifndef _WIN32
// Built only where wchar_t is not the string's own unit type, so the text has to be converted.
CString::CString(const wchar_t* text) {
  if (text) str_ = quillora::os::wideToUtf16(text);
}
#endif

CString CString::fromUtf8(std::string_view text) { return CString(quillora::os::utf8ToUtf16(text)); }

CString CString::fromAnsi(std::string_view text) { return CString(quillora::os::ansiToUtf16(text)); }

std::string CString::toUtf8() const { return quillora::os::utf16ToUtf8(str_); }

std::wstring CString::toWide() const { return quillora::os::utf16ToWide(str_); }

XCHAR CString::GetAt(int index) const {
  return index >= 0 && index < GetLength() ? str_[static_cast<size_t>(index)] : XCHAR(0);
}

void CString::SetAt(int index, XCHAR ch) {
  if (index >= 0 && index < GetLength()) str_[static_cast<size_t>(index)] = ch;
}

CString& CString::operator=(XCHAR ch) {
  str_.assign(1, ch);
  return *this;
}

CString& CString::operator+=(const CString& text) {
  str_ += text.str_;
  return *this;
}

CString& CString::operator+=(XCHAR ch) {
  str_ += ch;
  return *this;
}

void CString::Append(PCXSTR text, int length) {
  if (text && length > 0) str_.append(text, static_cast<size_t>(length));
}

// Reduces the library's result, of which only the sign is defined, to -1, 0 or 1.
int CString::Compare(const CString& other) const {
  const int c = str_.compare(other.str_);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

int CString::CompareNoCase(const CString& other) const {
  const size_t n = std::min(str_.size(), other.str_.size());
  for (size_t i = 0; i < n; ++i) {
    const XCHAR a = foldLower(str_[i]);
    const XCHAR b = foldLower(other.str_[i]);
    if (a != b) return a < b ? -1 : 1;
  }
  // With the common part equal, the shorter text sorts first: "Ab" against "abc" gives -1.
  if (str_.size() == other.str_.size()) return 0;
  return str_.size() < other.str_.size() ? -1 : 1;
}

void CString::Format(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  FormatV(format, args);
  va_end(args);
}

void CString::FormatV(const wchar_t* format, va_list args) {
  str_.clear();
  classlib::appendFormatV(str_, format, args);
}

void CString::AppendFormat(const wchar_t* format, ...) {
  va_list args;
  va_start(args, format);
  // Adds to the existing text; FormatV makes the same call after clearing it.
  classlib::appendFormatV(str_, format, args);
  va_end(args);
}

int CString::clampIndex(int index) const { return std::clamp(index, 0, GetLength()); }

// The full length is more than can follow first, and the overload below cuts it to what is left.
CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const {
  // first has to be clamped before the subtraction, so that the rest is not negative and substr
  // does not throw. For "hello", Mid(3, 10) keeps first at 3, cuts the count to 2 and returns
  // "lo".
  first = clampIndex(first);
  if (count < 0) count = 0;
  count = std::min(count, GetLength() - first);
  return CString(str_.substr(static_cast<size_t>(first), static_cast<size_t>(count)));
}

CString CString::Left(int count) const { return Mid(0, count); }

CString CString::Right(int count) const {
  // Limits the count first, so the start cannot go below zero: Right(9) of "abc" becomes Mid(0,
  // 3).
  count = clampIndex(count);
  return Mid(GetLength() - count, count);
}

CString CString::SpanIncluding(const CString& chars) const {
  const size_t end = str_.find_first_not_of(chars.str_);
  // If no unit ends the span, end is npos and substr returns the whole text.
  return CString(str_.substr(0, end));
}

CString CString::SpanExcluding(const CString& chars) const {
  const size_t end = str_.find_first_of(chars.str_);
  return CString(str_.substr(0, end));
}

int CString::Find(XCHAR ch, int start) const {
  if (start < 0) start = 0;
  if (start >= GetLength()) return -1;
  const size_t at = str_.find(ch, static_cast<size_t>(start));
  return at == quillora::os::Utf16String::npos ? -1 : static_cast<int>(at);
}

int CString::Find(const CString& sub, int start) const {
  if (start < 0) start = 0;
  // A start equal to the length is allowed here, unlike in the single-character search, so an
  // empty sub is found at the very end.
  if (start > GetLength()) return -1;
  const size_t at = str_.find(sub.str_, static_cast<size_t>(start));
  return at == quillora::os::Utf16String::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(XCHAR ch) const {
  const size_t at = str_.rfind(ch);
  return at == quillora::os::Utf16String::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(const CString& chars) const {
  const size_t at = str_.find_first_of(chars.str_);
  return at == quillora::os::Utf16String::npos ? -1 : static_cast<int>(at);
}

int CString::Replace(XCHAR oldChar, XCHAR newChar) {
  int count = 0;
  for (XCHAR& c : str_) {
    if (c == oldChar) {
      c = newChar;
      ++count;
    }
  }
  return count;
}

int CString::Replace(const CString& oldText, const CString& newText) {
  // An empty search text would match everywhere without moving forward, and the loop would not
  // end.
  if (oldText.IsEmpty()) return 0;
  int count = 0;
  quillora::os::Utf16String result;
  size_t from = 0;
  // Searches the unchanged str_ and builds the result apart, so inserted text is not searched
  // again. Replacing "aa" by "b" in "aaa" matches once at 0, goes on from 2 and gives "ba". It
  // also lets either argument be this very string.
  for (size_t at; (at = str_.find(oldText.str_, from)) != quillora::os::Utf16String::npos;
       from = at + oldText.str_.size()) {
    result.append(str_, from, at - from);
    result += newText.str_;
    ++count;
  }
  if (count) {
    result.append(str_, from, quillora::os::Utf16String::npos);
    str_.swap(result);
  }
  return count;
}

int CString::Remove(XCHAR ch) {
  const size_t before = str_.size();
  // std::remove only moves the kept units forward; erase then cuts the leftover tail.
  str_.erase(std::remove(str_.begin(), str_.end(), ch), str_.end());
  return static_cast<int>(before - str_.size());
}

int CString::Insert(int index, XCHAR ch) { return Insert(index, CString(ch)); }

int CString::Insert(int index, const CString& text) {
  // A negative index inserts at the front and one past the end appends.
  str_.insert(static_cast<size_t>(clampIndex(index)), text.str_);
  return GetLength();
}

int CString::Delete(int index, int count) {
  // A negative index becomes 0 without shortening the count: Delete(-2, 3) on "abcde" leaves "de".
  if (index < 0) index = 0;
  if (index < GetLength() && count > 0) {
    str_.erase(static_cast<size_t>(index), static_cast<size_t>(std::min(count, GetLength() - index)));
  }
  return GetLength();
}

// Trimming the right end first leaves fewer units to move when the left end is erased.
CString& CString::Trim() { return TrimRight().TrimLeft(); }
CString& CString::Trim(XCHAR ch) { return TrimRight(ch).TrimLeft(ch); }
CString& CString::Trim(const CString& chars) { return TrimRight(chars).TrimLeft(chars); }

CString& CString::TrimLeft() {
  size_t i = 0;
  while (i < str_.size() && isSpace(str_[i])) ++i;
  str_.erase(0, i);
  return *this;
}

CString& CString::TrimLeft(XCHAR ch) { return TrimLeft(CString(ch)); }

CString& CString::TrimLeft(const CString& chars) {
  const size_t first = str_.find_first_not_of(chars.str_);
  // When the text consists only of the given characters, first is npos and erase removes
  // everything.
  str_.erase(0, first);
  return *this;
}

CString& CString::TrimRight() {
  size_t n = str_.size();
  while (n > 0 && isSpace(str_[n - 1])) --n;
  str_.resize(n);
  return *this;
}

CString& CString::TrimRight(XCHAR ch) { return TrimRight(CString(ch)); }

CString& CString::TrimRight(const CString& chars) {
  const size_t last = str_.find_last_not_of(chars.str_);
  // Here npos needs its own case, since npos + 1 equals 0 only by wrapping around.
  str_.resize(last == quillora::os::Utf16String::npos ? 0 : last + 1);
  return *this;
}

CString& CString::MakeUpper() {
  std::transform(str_.begin(), str_.end(), str_.begin(), foldUpper);
  return *this;
}

CString& CString::MakeLower() {
  std::transform(str_.begin(), str_.end(), str_.begin(), foldLower);
  return *this;
}

CString& CString::MakeReverse() {
  std::reverse(str_.begin(), str_.end());
  return *this;
}

// Returns the next token and moves start past the delimiter behind it. For "a,,b" split at commas,
// start goes from 0 to 2 with "a", then to 5 with "b", skipping the empty field. The next call
// returns an empty string and sets start to -1, which is the sign to stop.
CString CString::Tokenize(const CString& delimiters, int& start) const {
  if (start >= 0 && start < GetLength()) {
    const size_t first = str_.find_first_not_of(delimiters.str_, static_cast<size_t>(start));
    if (first != quillora::os::Utf16String::npos) {
      size_t end = str_.find_first_of(delimiters.str_, first);
      if (end == quillora::os::Utf16String::npos) end = str_.size();
      // After the last token this is one past the length, which makes the following call report
      // the end.
      start = static_cast<int>(end + 1);
      return CString(str_.substr(first, end - first));
    }
  }
  start = -1;
  return CString();
}

CString::PXSTR CString::GetBuffer(int minLength) {
  // Grows the text with zeros but does not shorten it, so call ReleaseBuffer after writing to set
  // the real length. The pointer holds only until the string is next resized or reassigned.
  if (minLength > GetLength()) str_.resize(static_cast<size_t>(minLength));
  return &str_[0];
}

CString::PXSTR CString::GetBufferSetLength(int length) {
  str_.resize(static_cast<size_t>(std::max(length, 0)));
  return &str_[0];
}

void CString::ReleaseBuffer(int newLength) {
  // A negative length means that the text ends at the first zero: after GetBuffer(10) on an empty
  // string and writing "abc", the length drops from 10 to 3. A length beyond the current one
  // changes nothing.
  if (newLength < 0) {
    str_.resize(textLength(str_.c_str()));
  } else if (newLength < GetLength()) {
    str_.resize(static_cast<size_t>(newLength));
  }
}

CString operator+(const CString& a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}

CString operator+(const CString& a, CString::XCHAR b) {
  CString out(a);
  out += b;
  return out;
}

CString operator+(CString::XCHAR a, const CString& b) {
  CString out(a);
  out += b;
  return out;
}

// Lets CMap use text keys. Equal texts give equal hashes, as the map needs to find an entry again,
// and case matters because units are hashed unfolded.
UINT HashKey(const CString& key) {
  // FNV-1a over the code units.
  uint32_t hash = 2166136261u;
  for (CString::XCHAR c : key.str()) {
    // The unsigned 32-bit product wraps by design, and the cast to char16_t gives the same value
    // whichever unit type the platform uses.
    hash = (hash ^ static_cast<uint32_t>(static_cast<char16_t>(c))) * 16777619u;
  }
  return hash;
}
