/*
 * Prepares the system's file dialog structure in the constructor and hands it to the application's
 * prompts in DoModal. The structure points into strings the object owns, and the chosen path comes
 * back in the same buffer that carried the initial name. The name and extension are cut from that
 * buffer on request.
 */
#include "classlib/wnd/CFileDialog.h"

#include <cwchar>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/UserPrompts.h"

namespace {

// Room for a long path; the dialog refuses a longer one.
constexpr size_t kPathCapacity = 4096;

}  // namespace

CFileDialog::CFileDialog(BOOL openFileDialog, LPCWSTR defaultExtension, LPCWSTR fileName, DWORD flags, LPCWSTR filter,
                         CWnd* parent)
    : m_ofn(), open_(openFileDialog), file_(kPathCapacity, L'\0') {
  if (filter) {
    filter_ = filter;
    for (wchar_t& ch : filter_) {
      if (ch == L'|') ch = L'\0';
    }
    // The list ends with two separators; a filter written without them still ends.
    filter_.append(2, L'\0');
  }
  if (defaultExtension) defaultExtension_ = defaultExtension;
  // The buffer starts zeroed and its last place is never written, so a cut name still ends.
  if (fileName) wcsncpy(file_.data(), fileName, kPathCapacity - 1);

  m_ofn.lStructSize = sizeof m_ofn;
  m_ofn.hwndOwner = parent ? parent->GetSafeHwnd() : nullptr;
  // Taken only after filter_ has its final length, since growing the string could move it.
  m_ofn.lpstrFilter = filter ? filter_.c_str() : nullptr;
  m_ofn.nFilterIndex = filter ? 1 : 0;
  m_ofn.lpstrFile = file_.data();
  m_ofn.nMaxFile = static_cast<DWORD>(kPathCapacity);
  m_ofn.lpstrDefExt = defaultExtension ? defaultExtension_.c_str() : nullptr;
  m_ofn.Flags = flags | OFN_EXPLORER | OFN_ENABLESIZING;
}

INT_PTR CFileDialog::DoModal() {
  // Looked up late, so a main window made after this object still becomes the owner.
  if (!m_ofn.hwndOwner) {
    CWnd* main = AfxGetMainWnd();
    m_ofn.hwndOwner = main ? main->GetSafeHwnd() : nullptr;
  }
  return AfxGetPrompts().fileDialog(open_, m_ofn) ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const { return CString(file_.data()); }

CString CFileDialog::GetFileName() const {
  const wchar_t* path = file_.data();
  const wchar_t* name = path;
  for (const wchar_t* p = path; *p; ++p) {
    if (*p == L'\\' || *p == L'/') name = p + 1;
  }
  return CString(name);
}

CString CFileDialog::GetFileExt() const {
  const CString name = GetFileName();
  const wchar_t* text = name.GetString();
  // Searches the name, not the path, so a dot in a folder is ignored; "a.tar.gz" gives "gz".
  const wchar_t* dot = std::wcsrchr(text, L'.');
  return dot ? CString(dot + 1) : CString();
}
