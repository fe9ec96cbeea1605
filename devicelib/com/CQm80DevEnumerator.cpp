/*
 * Takes a snapshot of the matching device paths in Enumerate and answers GetDevCount and
 * GetDevPath from it. A new Enumerate replaces the whole list, so an index is valid only until the
 * next one. Before the first call the count is 0.
 */
#include "devicelib/com/CQm80DevEnumerator.h"

#include "devicelib/handle/Qm8Hid.h"

namespace qm8_hid_library {

namespace {

// The path in the thread's ANSI code page, as the HID layer keeps it, in wide text.
std::wstring WidePath(const char* path) {
  // The length includes the terminator: 0 is a failed conversion and 1 an empty path.
  int length = MultiByteToWideChar(CP_THREAD_ACP, 0, path, -1, nullptr, 0);
  if (length <= 1) return std::wstring();
  std::wstring wide(static_cast<size_t>(length), L'\0');
  MultiByteToWideChar(CP_THREAD_ACP, 0, path, -1, &wide[0], length);
  // Drops the terminator: "abc" converts to 4 characters and keeps 3.
  wide.resize(static_cast<size_t>(length - 1));
  return wide;
}

}  // namespace

CQm80DevEnumerator::CQm80DevEnumerator(IUnknown* outer) : CDualObject(outer) {}

HRESULT STDMETHODCALLTYPE CQm80DevEnumerator::Enumerate(LONG VID, LONG PID, VARIANT_BOOL* pbOK) {
  if (!pbOK) return E_POINTER;
  count_ = 0;
  paths_.clear();
  // Only the low 16 bits of each id are used.
  const uint16_t vid = static_cast<uint16_t>(VID);
  const uint16_t pid = static_cast<uint16_t>(PID);
  count_ = static_cast<int16_t>(Qm8HidEnumDevice(vid, pid, kInterfaceNumber));
  for (int16_t i = 0; i < count_; ++i) {
    const Qm8DeviceInfo* info = Qm8HidGetDeviceInfo(vid, pid, kInterfaceNumber, i);
    // A missing entry still gets an empty string, so that index i in paths_ stays device i.
    paths_.push_back(info ? WidePath(info->path) : std::wstring());
  }
  *pbOK = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CQm80DevEnumerator::GetDevCount(SHORT* pnDevCnt) {
  if (!pnDevCnt) return E_POINTER;
  *pnDevCnt = count_;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE CQm80DevEnumerator::GetDevPath(SHORT nIndex, BSTR* psDevPath) {
  if (!psDevPath) return E_POINTER;
  const bool inList = nIndex >= 0 && nIndex < count_ && static_cast<size_t>(nIndex) < paths_.size();
  *psDevPath = SysAllocString(inList ? paths_[static_cast<size_t>(nIndex)].c_str() : L"");
  return *psDevPath ? S_OK : E_OUTOFMEMORY;
}

}  // namespace qm8_hid_library
