/*
 * Keeps the process-wide application object and answers from it the questions other code asks:
 * which module is running, where resources come from, who shows prompts and what caption a message
 * box gets. Each lookup has a fallback, so these functions also work with no application object.
 * The profile methods turn null strings into empty ones where null has no meaning of its own, then
 * pass the call to the store from AfxGetProfile.
 */
#include "classlib/wnd/CWinApp.h"

#include <atomic>

#include "classlib/wnd/AfxTrace.h"
#include "classlib/wnd/CWnd.h"
#include "classlib/wnd/UserPrompts.h"

namespace {

// The profile's registry root, as the registry profile store keeps it.
const wchar_t kProfileRoot[] = L"Software\\Varnoke\\Quillora3";

// Set by the first CWinApp constructed and cleared by that same object's destructor.
std::atomic<CWinApp*> application{nullptr};
// Null means no override, so AfxGetResourceHandle falls back to the instance handle.
std::atomic<HINSTANCE> resourceModule{nullptr};

// The module that holds this code: the program, or the library when built as one.
HINSTANCE ownModule() {
  HMODULE module = nullptr;
  // Finds the module by an address inside it, this function's own. The reference count is left
  // alone, so the handle needs no FreeLibrary.
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&ownModule), &module);
  return module;
}

CString orEmpty(LPCWSTR text) { return text ? CString(text) : CString(); }

}  // namespace

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCWSTR appName) : m_hInstance(ownModule()), m_strAppName(orEmpty(appName)) {
  CWinApp* none = nullptr;
  // Registers this object only if the slot is still null; a second one is logged and the first
  // stays registered.
  if (!application.compare_exchange_strong(none, this)) {
    AfxTraceError(AFX_HERE, L"CWinApp: a second application object while the first lives");
  }
}

CWinApp::~CWinApp() {
  CWinApp* self = this;
  // Clears the slot only if it holds this object, so destroying an unregistered second one leaves
  // the first in place.
  application.compare_exchange_strong(self, nullptr);
}

UINT CWinApp::GetProfileInt(LPCWSTR section, LPCWSTR entry, int defaultValue) {
  return AfxGetProfile().GetProfileInt(orEmpty(section), orEmpty(entry), defaultValue);
}

BOOL CWinApp::WriteProfileInt(LPCWSTR section, LPCWSTR entry, int value) {
  return AfxGetProfile().WriteProfileInt(orEmpty(section), orEmpty(entry), value);
}

CString CWinApp::GetProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR defaultValue) {
  return AfxGetProfile().GetProfileString(orEmpty(section), orEmpty(entry), orEmpty(defaultValue));
}

BOOL CWinApp::WriteProfileString(LPCWSTR section, LPCWSTR entry, LPCWSTR value) {
  // Null entry and null value reach the store as null, because orEmpty would make them look like
  // real empty strings. With a null entry, the value is ignored.
  if (!entry) return AfxGetProfile().WriteProfileString(orEmpty(section), nullptr, nullptr);
  if (!value) return AfxGetProfile().WriteProfileString(orEmpty(section), CString(entry), nullptr);
  return AfxGetProfile().WriteProfileString(orEmpty(section), CString(entry), CString(value));
}

BOOL CWinApp::GetProfileBinary(LPCWSTR section, LPCWSTR entry, CByteArray& data) {
  return AfxGetProfile().GetProfileBinary(orEmpty(section), orEmpty(entry), data);
}

BOOL CWinApp::WriteProfileBinary(LPCWSTR section, LPCWSTR entry, const BYTE* data, UINT size) {
  return AfxGetProfile().WriteProfileBinary(orEmpty(section), orEmpty(entry), data, size);
}

ScopedRegKey CWinApp::GetSectionKey(LPCWSTR section) {
  CString path(kProfileRoot);
  path += L'\\';
  path += orEmpty(section);
  HKEY key = nullptr;
  // Opens the section's key, or creates it if absent, so even a caller that only reads leaves a
  // key behind.
  const LONG status = RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, REG_OPTION_NON_VOLATILE,
                                      KEY_READ | KEY_WRITE, nullptr, &key, nullptr);
  if (status != ERROR_SUCCESS) {
    // Registry functions return their error code directly, so the status is logged instead of
    // GetLastError.
    AfxTraceLastError(AFX_HERE, static_cast<DWORD>(status), L"GetSectionKey");
    return ScopedRegKey();
  }
  return ScopedRegKey(key);
}

CWinApp* AfxGetApp() { return application.load(); }

HINSTANCE AfxGetInstanceHandle() {
  const CWinApp* app = AfxGetApp();
  return app ? app->m_hInstance : ownModule();
}

HINSTANCE AfxGetResourceHandle() {
  const HINSTANCE module = resourceModule.load();
  return module ? module : AfxGetInstanceHandle();
}

// Passing null removes the override.
void AfxSetResourceHandle(HINSTANCE module) { resourceModule.store(module); }

UserPrompts& AfxGetPrompts() {
  // Built on the first call and kept until the program ends, so the returned reference to it stays
  // valid between calls.
  static SystemPrompts system;
  const CWinApp* app = AfxGetApp();
  UserPrompts* prompts = app ? app->GetPrompts() : nullptr;
  return prompts ? *prompts : system;
}

int AfxMessageBox(LPCWSTR text, UINT type) {
  const CWinApp* app = AfxGetApp();
  CWnd* main = AfxGetMainWnd();
  // Without a main window the box has no owner; without an application name the caption is passed
  // as null.
  return AfxGetPrompts().messageBox(main ? main->GetSafeHwnd() : nullptr, text,
                                    app && !app->m_strAppName.IsEmpty() ? app->m_strAppName.GetString() : nullptr,
                                    type);
}
