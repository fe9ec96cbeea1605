// The system's open or save file dialog, asked through the application's prompts so a
// test can answer it. Filters are written "Text (*.ext)|*.ext||".
#pragma once

#include <windows.h>
// OPENFILENAMEW, which the lean windows.h leaves out.
#include <commdlg.h>

#include <string>
#include <vector>

#include "classlib/CString.h"

class CWnd;

class CFileDialog {
 public:
  CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension = nullptr, LPCWSTR fileName = nullptr,
              DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCWSTR filter = nullptr, CWnd* parent = nullptr);
  CFileDialog(const CFileDialog&) = delete;
  CFileDialog& operator=(const CFileDialog&) = delete;

  // IDOK when a file was chosen, else IDCANCEL.
  INT_PTR DoModal();
  // The chosen path, its file name and its extension (without the dot).
  CString GetPathName() const;
  CString GetFileName() const;
  CString GetFileExt() const;

  // Filled in by the constructor; a caller may adjust it before DoModal.
  OPENFILENAMEW m_ofn;

 private:
  BOOL open_;
  std::wstring filter_;  // '|' turned into the dialog's '\0' separators
  std::wstring defaultExtension_;
  std::vector<wchar_t> file_;  // in: the initial name, out: the chosen path
};
