/*
 * Splits one command line into a path and a remainder, and builds the next process's line from
 * that remainder. Each round takes one quoted path off, so a chain of processes comes to an end.
 */
#include "reader/rules/ReaderCommandLine.h"

#include <cwctype>

namespace reader {

namespace {

bool isBlank(wchar_t ch) { return std::iswspace(static_cast<wint_t>(ch)) != 0; }

std::wstring trimmed(const std::wstring& text) {
  size_t first = 0;
  size_t end = text.size();
  while (first < end && isBlank(text[first])) ++first;
  while (end > first && isBlank(text[end - 1])) --end;
  return text.substr(first, end - first);
}

}  // namespace

ReaderCommandLine parseReaderCommandLine(const std::wstring& commandLine) {
  ReaderCommandLine parsed;
  const std::wstring line = trimmed(commandLine);
  if (line.empty()) return parsed;
  if (line[0] != L'"') {
    parsed.kind = ReaderCommandLine::Kind::kPath;
    parsed.path = line;
    return parsed;
  }
  // The search starts after the opening quote; for "" it finds index 1, which gives an empty path.
  const size_t closing = line.find(L'"', 1);
  if (closing == std::wstring::npos) {
    parsed.kind = ReaderCommandLine::Kind::kUnbalanced;
    return parsed;
  }
  parsed.kind = ReaderCommandLine::Kind::kPath;
  parsed.path = line.substr(1, closing - 1);
  size_t restStart = closing + 1;
  while (restStart < line.size() && isBlank(line[restStart])) ++restStart;
  parsed.rest = line.substr(restStart);
  return parsed;
}

// The parser trims the added blank off again.
std::wstring childCommandLine(const std::wstring& rest) { return L" " + rest; }

}  // namespace reader
