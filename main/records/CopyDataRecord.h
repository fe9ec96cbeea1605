// The records other processes hand the main window by WM_COPYDATA, read within the
// bytes the sender declared: a record shorter than its fixed part, or a text without its
// zero unit inside those bytes, is refused rather than read past its end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace main {

enum CopyDataKind : uint32_t {
  kCopyNoteDatabase = 1,  // text: a note-database archive to restore
  kCopyBackground = 2,    // text: a picture file for the current group's background
  kCopyPen = 3,           // int kind, int a, int b
  kCopyRemoteNotes = 4,   // int value, text: backup progress or a received archive
  kCopyRemoteFile = 5,    // int value, text: download progress or a received document
};

struct CopyDataRecord {
  int32_t value = 0;  // kinds 4, 5: progress; kind 3: the pen kind
  int32_t a = 0;
  int32_t b = 0;
  std::wstring text;
};

// False for an unknown kind or a record that does not hold its layout within size bytes.
bool readCopyData(uint32_t kind, const void* data, size_t size, CopyDataRecord& out);

// Whether a pen record's values lie in their ranges: the kind -1 (the current pen) or a
// tool kind of the bars, the colour 0 (kept) or 0xRRGGBB, the level 0 (kept) or 1 to 6
// (the six widths). False, with the value at fault for the trace, otherwise.
bool penValuesInRange(const CopyDataRecord& record, const char*& fault);

// Whether path ends in extension (".pdf"), letters in any case.
bool hasExtension(const std::wstring& path, const wchar_t* extension);

}  // namespace main
