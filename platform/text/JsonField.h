// Reads members of small JSON texts from outside (update-service answers, phone-remote
// requests, cast handshake messages) without building a tree: a member's value comes
// back as a span of the caller's text; a nested member is found by searching that span.
#pragma once

#include <cstdint>

#include "classlib/CString.h"

namespace quillora {

// Scanners shared by the reader. Each advances text and decreases count, the characters
// left, and never looks past them. Blanks are tab, line feed, carriage return and space.
void skipJsonBlanks(const char*& text, int& count);
// Blanks at the front are skipped, blanks at the end dropped.
void trimJsonBlanks(const char*& text, int& count);
// From just after an opening quote: past the closing quote (a backslash takes the next
// character with it), then past blanks. An unterminated string runs to the end.
void skipJsonString(const char*& text, int& count);
// Past the first stop character at the current nesting level, stepping over strings,
// arrays and objects (each up to its own closing character), then past blanks; runs to
// the end when there is none. False, with a trace, when arrays and objects nest deeper
// than JsonField::kMaxDepth.
bool skipJsonUntil(const char*& text, int& count, char stop);

// The span of one member's raw value inside the caller's text, which must outlive it.
struct JsonField {
  // Input limits: a longer text or deeper nesting is refused (member not found, traced).
  static constexpr int kMaxTextLength = 1 << 20;
  static constexpr int kMaxDepth = 64;

  const char* text = nullptr;  // null when the member was not found
  int32_t length = 0;

  // The value of member name (bare or in double quotes, compared byte by byte) of the
  // object in text, or of a bare member list; the span keeps a string's quotes.
  // out = (null, 0) and false when there is none. Only one level is searched: a nested
  // member is found by searching the span of the member that holds it.
  static bool find(JsonField& out, const char* text, int length, const char* name);

  // The value as text: surrounding quotes dropped, escapes decoded (\n \r \t \b \f, \uXXXX
  // as a UTF-16 unit with surrogate pairs kept together, any other escaped character as
  // itself), the other bytes read as UTF-8. Unpaired surrogates and malformed \u escapes
  // become U+FFFD; a \u escape cut off by the end of the span ends the text.
  CString toString() const;

  // True when the member was found with an empty value.
  bool isEmpty() const { return text != nullptr && length == 0; }
};

}  // namespace quillora
