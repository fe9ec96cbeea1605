/*
 * Opens a file just long enough to compare its first five bytes with the PDF signature, then hands
 * back a document without pages.
 */
#include "reader/frame/ReaderDocument.h"

#include <windows.h>

#include <cstring>

namespace reader {

std::unique_ptr<ReaderDocument> StandInDocumentSource::open(const std::wstring& path) {
  if (path.empty()) return nullptr;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return nullptr;
  char head[5] = {};
  DWORD read = 0;
  const BOOL ok = ReadFile(file, head, sizeof head, &read, nullptr);
  CloseHandle(file);
  // A file shorter than five bytes reads successfully but falls short, so the count is checked
  // too.
  if (!ok || read != sizeof head || std::memcmp(head, "%PDF-", sizeof head) != 0) return nullptr;
  return std::make_unique<ReaderDocument>();
}

}  // namespace reader
