// The system facts under Wine: its monitor, its services and its own HID mouse and
// keyboard, and this program's version resource (SystemInfo_test.rc).
#include "main/qm8_report/SystemInfo.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace main::qm8_report {
namespace {

TEST(SystemInfo, HostPairsComeInTheirOrderWithWinesValues) {
  _CMSensorData data;
  ASSERT_EQ(collectSystemInfo(&data), 1);
  EXPECT_EQ(collectSystemInfo(nullptr), 0);
  std::vector<std::string> pairs;
  for (const _PairRSP& p : data.host) pairs.push_back(p.key.toUtf8() + "=" + p.value.toUtf8());
  // One monitor, the screen of the run's Xvfb.
  const std::string display = "display_0=0, 0, " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + ", " +
                              std::to_string(GetSystemMetrics(SM_CYSCREEN));
  const std::vector<std::string> expected{"program_version=3.1.4.15",
                                          "operating_system=" + osDescription().toUtf8(),
                                          display,
                                          "primary_display=0",
                                          "tablet_input_service=0",
                                          "HID Mouse=Not Found",
                                          "HID VendorDefined=Not Found",
                                          "HID Keyboard=Not Found",
                                          "HID ConsumerControl=Not Found",
                                          "HID Digitizer=Not Found"};
  EXPECT_EQ(pairs, expected);
}

TEST(SystemInfo, WinesDefaultVersionIsWindows7WithItsOwnProductNumber) {
  const VersionRecord v = readVersionRecord();
  ASSERT_TRUE(v.read);
  if (v.major != 6 || v.minor != 1) GTEST_SKIP() << "the prefix tells another Windows version";
  EXPECT_EQ(osDescription().toUtf8(), "Microsoft Windows 7 28 Service Pack 1 (build 7601), 64-bit");
}

TEST(SystemInfo, ServicesAreFoundByNameInAnyCaseAndOnlyWhenRunning) {
  // Wine's Plug and Play service runs in every prefix; there is no Tablet Input Service.
  EXPECT_EQ(isServiceRunning(CString(L"plugplay")), 1);
  EXPECT_EQ(isServiceRunning(CString(L"PLUGPLAY")), 1);
  EXPECT_EQ(isServiceRunning(CString(L"TabletInputService")), 0);
  EXPECT_EQ(isServiceRunning(CString(L"")), 0);
}

// Wine's mouse and keyboard, with the ids and top-level collections hid.dll tells. Wine
// 8 does not tell a device's install state (the property call fails without an error
// code), so a sensor's collections would read "NG" there.
TEST(SystemInfo, WinesHidDevicesAreListedWithTheirCollections) {
  std::vector<HidInterfaceFacts> interfaces;
  ASSERT_TRUE(listHidInterfaces(interfaces));
  std::vector<std::string> seen;
  for (const HidInterfaceFacts& f : interfaces) {
    char text[64];
    std::snprintf(text, sizeof text, "%04x/%04x %x:%x", f.vendorId, f.productId, f.usagePage, f.usage);
    seen.push_back(text);
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, (std::vector<std::string>{"845e/0001 1:2", "845e/0002 1:6"}));
}

}  // namespace
}  // namespace main::qm8_report
