/*
 * Unpacks a byte block into a CopyDataRecord according to its kind, with separate checks for the
 * values. readCopyData judges only the layout: it bounds its reads by size but accepts any
 * integer, and penValuesInRange then judges the numbers of a pen record. hasExtension compares the
 * end of a path without regard to case.
 */
#include "main/records/CopyDataRecord.h"

#include <algorithm>
#include <cstring>
#include <cwctype>
#include <iterator>

#include "platform/view/ToolsInfo.h"

namespace main {

namespace {

// Takes the lowest byte first and one byte at a time, so the data needs no alignment; the caller
// has checked that four bytes are there.
int32_t readInt(const unsigned char* bytes) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = (value << 8) | bytes[i];
  return static_cast<int32_t>(value);
}

// A UTF-16 text up to its zero unit, which must lie inside the size bytes.
bool readText(const unsigned char* bytes, size_t size, std::wstring& out) {
  out.clear();
  for (size_t at = 0; at + 2 <= size; at += 2) {
    const wchar_t unit = static_cast<wchar_t>(bytes[at] | (bytes[at + 1] << 8));
    if (unit == 0) return true;
    out += unit;
  }
  out.clear();
  return false;
}

}  // namespace

bool readCopyData(uint32_t kind, const void* data, size_t size, CopyDataRecord& out) {
  out = CopyDataRecord();
  const auto* bytes = static_cast<const unsigned char*>(data);
  // Null with size 0 goes on to the switch, where each kind refuses it.
  if (!bytes && size != 0) return false;
  switch (kind) {
    case kCopyNoteDatabase:
    case kCopyBackground:
      return bytes && readText(bytes, size, out.text);
    case kCopyPen:
      if (size < 12) return false;
      out.value = readInt(bytes);
      out.a = readInt(bytes + 4);
      out.b = readInt(bytes + 8);
      return true;
    case kCopyRemoteNotes:
    case kCopyRemoteFile:
      if (size < 4) return false;
      out.value = readInt(bytes);
      // value is already set when the text turns out to have no zero unit, so the result must be
      // checked before out is used.
      return readText(bytes + 4, size - 4, out.text);
    default:
      return false;
  }
}

// Tests value, a and b in that order and names just the first one out of range.
bool penValuesInRange(const CopyDataRecord& record, const char*& fault) {
  using quillora::view::ToolsInfo;
  static constexpr int32_t kKinds[] = {-1, ToolsInfo::kEraser, ToolsInfo::kSelect, ToolsInfo::kCrop,
                                       ToolsInfo::kIndicator, ToolsInfo::kNoAction, ToolsInfo::kPlainPen,
                                       ToolsInfo::kChalk, ToolsInfo::kMarkerPen, ToolsInfo::kHighlighter,
                                       ToolsInfo::kCrayon, ToolsInfo::kAirbrush, ToolsInfo::kOutlinePen,
                                       ToolsInfo::kWatercolorBrush};
  fault = "";
  if (std::find(std::begin(kKinds), std::end(kKinds), record.value) == std::end(kKinds)) {
    fault = "kind";
  } else if (record.a < 0 || record.a > 0xFFFFFF) {
    fault = "colour";
  } else if (record.b < 0 || record.b > 6) {
    fault = "level";
  }
  return *fault == 0;
}

bool hasExtension(const std::wstring& path, const wchar_t* extension) {
  const size_t length = std::wcslen(extension);
  // Equal length fails too, so a bare extension does not count as a path; the test also keeps
  // size() - length from wrapping below zero.
  if (path.size() <= length) return false;
  for (size_t i = 0; i < length; ++i) {
    if (std::towlower(path[path.size() - length + i]) != std::towlower(extension[i])) return false;
  }
  return true;
}

}  // namespace main
