// The video capture devices of the system, through the system device enumerator.
#pragma once

#include <windows.h>
#include <strmif.h>
#include <vfwmsgs.h>

#include <string>
#include <vector>

namespace quillora::directshow {

struct CaptureDevice {
  std::wstring name;
  std::wstring description;
  std::wstring path;
};

// The video input category through the system device enumerator; devices without a path
// are listed with an empty path (the page skips them). Empty when there is none (as under
// Wine). Initialises COM on the calling thread for the call when it is not yet.
std::vector<CaptureDevice> listCaptureDevices();
// The device filter of the device whose path is path exactly. E_INVALIDARG for an empty
// path, VFW_E_NOT_FOUND when no device has it. COM must be initialised on the calling
// thread (the filter is used there).
HRESULT bindCaptureDevice(const std::wstring& path, IBaseFilter** out);

}  // namespace quillora::directshow
