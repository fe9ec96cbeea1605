/*
 * Recognises the board's temporary files by folding case and slashes in both paths, cutting the
 * folder off the front and testing the remaining name.
 */
#include "reader/model/MruFilePaths.h"

namespace reader::model {

namespace {

CString folded(CString path) {
  path.Replace(u'/', u'\\');
  path.MakeLower();
  return path;
}

}  // namespace

bool isBoardHandOverFile(const CString& fullPath, const CString& temporaryFolder) {
  CString folder = folded(temporaryFolder);
  const CString file = folded(fullPath);
  if (folder.IsEmpty()) return false;
  // Without the closing backslash the cut-off name would begin with one and fail the tests below.
  if (folder.GetAt(folder.GetLength() - 1) != u'\\') folder += CString(L"\\");
  if (file.GetLength() <= folder.GetLength() || file.Left(folder.GetLength()) != folder) return false;
  const CString name = file.Mid(folder.GetLength());
  return name.GetLength() >= 8 && name.Left(4) == CString(L"~bqx") && name.Right(4) == CString(L".tmp") &&
         name.Find(u'\\') < 0 && name.Find(CString(L"..")) < 0;
}

}  // namespace reader::model
