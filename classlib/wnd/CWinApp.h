// The application object of a mode (one per process, made on its UI thread): its
// InitInstance / Run / ExitInstance, the module and resource handles, the per-user
// profile functions over AfxGetProfile(), and the prompts through which the layer asks
// the user (AfxMessageBox, CFileDialog).
#pragma once

#include <windows.h>

#include <atomic>

// CProfile.h undefines the win.ini macros GetProfileInt, GetProfileString and
// WriteProfileString, which these members are named like.
#include "classlib/CArray.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "classlib/wnd/CWinThread.h"
#include "classlib/wnd/ScopedWin32.h"

class UserPrompts;

class CWinApp : public CWinThread {
  DECLARE_DYNAMIC(CWinApp)

 public:
  // Becomes the process's application (AfxGetApp) while it lives; a second one made
  // while the first lives is traced and stays unregistered.
  explicit CWinApp(LPCWSTR appName = nullptr);
  ~CWinApp() override;

  // The per-user profile under HKCU\Software\Varnoke\Quillora3\<section>.
  UINT GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue);
  BOOL WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value);
  CString GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue = nullptr);
  // A null value deletes the value; a null entry deletes the whole section.
  BOOL WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value);
  BOOL GetProfileBinary(LPCWSTR section, LPCWSTR entry, CByteArray& data);
  BOOL WriteProfileBinary(LPCWSTR section, LPCWSTR entry, const BYTE* data, UINT size);
  // The section's key, created when missing; an empty owner on failure (traced).
  ScopedRegKey GetSectionKey(LPCWSTR section);

  // The prompts the layer uses from now on (not owned; null: the system's own).
  void SetPrompts(UserPrompts* prompts) { prompts_.store(prompts); }
  UserPrompts* GetPrompts() const { return prompts_.load(); }

  HINSTANCE m_hInstance;  // the module that holds the layer's code and classes
  CString m_strAppName;   // caption of AfxMessageBox

 private:
  std::atomic<UserPrompts*> prompts_{nullptr};  // not owned; read on any thread
};

// The process's application object, or null.
CWinApp* AfxGetApp();
// The module of the application (the one holding this code when there is none).
HINSTANCE AfxGetInstanceHandle();
// Where dialog templates, menus and bitmaps are loaded from; AfxGetInstanceHandle()
// until set. Set once at start-up, before windows are made.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);
// The application's prompts, else the system's. Any thread.
UserPrompts& AfxGetPrompts();
// A message box owned by the calling thread's main window, captioned with the
// application's name.
int AfxMessageBox(LPCWSTR text, UINT type = MB_OK);
