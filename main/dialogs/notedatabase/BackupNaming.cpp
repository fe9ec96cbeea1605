/*
 * Makes and checks backup names purely as text, without touching the disk; each function depends
 * on its arguments alone.
 */
#include "main/dialogs/notedatabase/BackupNaming.h"

#include <cstdio>

namespace main {
namespace dialogs {

namespace {

CString folded(CString path) {
  path.Replace(u'/', u'\\');
  path.MakeLower();
  return path;
}

}  // namespace

CString defaultBackupName(const LocalTime& now, const CString& extension) {
  char text[64];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d.%02d.%02d", static_cast<int>(now.year),
                static_cast<int>(now.month), static_cast<int>(now.day), static_cast<int>(now.hour),
                static_cast<int>(now.minute), static_cast<int>(now.second));
  return CString(text) + extension;
}

CString withBackupExtension(const CString& path, const CString& defaultExt) {
  CString out = path;
  const int dot = out.ReverseFind(u'.');
  // Only the last ending is cut: "a.x.x" with "x" loses one and gets it back. For a dot in a
  // folder name, the text after it includes the backslash and so does not match.
  if (dot >= 0 && out.Mid(dot + 1).CompareNoCase(defaultExt) == 0) out = out.Left(dot);
  return out + CString(L".") + defaultExt;
}

CString backupFilter(const CString& name, const CString& extension) {
  return name + CString(L" database (*") + extension + CString(L")|*") + extension + CString(L"||");
}

PathRefusal refusePath(const CString& path, const CString& noteFolder) {
  if (path.GetLength() > kMaxPathLength) return PathRefusal::kTooLong;
  const CString chosen = folded(path);
  for (const wchar_t* sub : {L"\\doc_edit\\", L"\\doc_brief\\", L"\\extract\\"}) {
    // The closing backslash in sub keeps a sibling such as "doc_edit_old" from matching. Both
    // sides are folded, so slashes and case agree.
    const CString inside = folded(noteFolder) + CString(sub);
    if (chosen.Left(inside.GetLength()) == inside) return PathRefusal::kInsideNoteFolders;
  }
  return PathRefusal::kNone;
}

}  // namespace dialogs
}  // namespace main
