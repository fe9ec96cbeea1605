// The capture device list under Wine, which has no video input device: an empty list and
// a bind that fails with the reason, not a crash or a half-made filter.
#include "platform_windows/directshow/CaptureDevices.h"

#include <gtest/gtest.h>

#include "platform_windows/directshow/ComTestSupport.h"

namespace quillora::directshow {
namespace {

using CaptureDevicesTest = fake::ComTest;

TEST_F(CaptureDevicesTest, NoDeviceUnderWine) {
  EXPECT_TRUE(listCaptureDevices().empty());

  struct Case {
    const wchar_t* path;
    HRESULT expected;
  };
  const Case cases[] = {
      {L"", E_INVALIDARG},
      {L"\\\\?\\usb#vid_046d&pid_0825#absent#{65e8773d-8f56-11d0-a3b9-00a0c9223196}\\global", VFW_E_NOT_FOUND},
  };
  for (const Case& c : cases) {
    IBaseFilter* filter = reinterpret_cast<IBaseFilter*>(1);
    EXPECT_EQ(bindCaptureDevice(c.path, &filter), c.expected);
    EXPECT_EQ(filter, nullptr);
  }
  EXPECT_EQ(bindCaptureDevice(L"x", nullptr), E_POINTER);
}

}  // namespace
}  // namespace quillora::directshow
