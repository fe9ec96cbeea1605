// The five HID values from the interfaces Windows lists: only the sensor's ids count, the
// top-level collection chooses the value and the install state decides it.
#include "main/qm8_report/HidScan.h"

#include <gtest/gtest.h>

#include <string>

namespace main::qm8_report {
namespace {

// Runs the scan on a list that already holds one pair and flattens it to "key=value" texts. The
// first pair must come back unchanged in front, which shows that appendHidPairs adds to the list
// and does not replace it.
std::vector<std::string> values(const std::vector<HidInterfaceFacts>& interfaces) {
  std::vector<_PairRSP> pairs{{CString("primary_display"), CString("0")}};
  appendHidPairs(interfaces, pairs);
  std::vector<std::string> out;
  for (const _PairRSP& p : pairs) out.push_back(p.key.toUtf8() + "=" + p.value.toUtf8());
  return out;
}

TEST(HidScan, SensorCollectionsAreFoundByUsageAndJudgedByInstallState) {
  using V = std::vector<std::string>;
  struct Case {
    const char* what;
    // Each interface is given in field order: vendor id, product id, usage page, usage, whether
    // the install state was read, and that state.
    std::vector<HidInterfaceFacts> interfaces;
    V expected;
  };
  // Each case isolates one rule. 0x2201 with a known product id shows that both ids must match. In
  // the mixed case, states 1 and 2 and an unread 0 all give "NG", and usage 0x0E on page 0x0D is
  // no digitizer, so that value stays "Not Found". In the last case an "OK" is overwritten by the
  // "NG" of another model, as results are kept by kind and not by sensor.
  const Case kCases[] = {
      {"nothing",
       {},
       V{"primary_display=0", "HID Mouse=Not Found", "HID VendorDefined=Not Found", "HID Keyboard=Not Found",
         "HID ConsumerControl=Not Found", "HID Digitizer=Not Found"}},
      {"a digitizer and a vendor collection, installed",
       {{0x2200, 0x3100, 0x0D, 0x04, true, 0}, {0x2200, 0x3100, 0xFF00, 0x01, true, 3}},
       V{"primary_display=0", "HID Mouse=Not Found", "HID VendorDefined=OK", "HID Keyboard=Not Found",
         "HID ConsumerControl=Not Found", "HID Digitizer=OK"}},
      // Wine's own mouse and keyboard, and a digitizer of another maker.
      {"other vendors",
       {{0x845E, 0x0001, 0x01, 0x02, true, 0},
        {0x845E, 0x0002, 0x01, 0x06, true, 0},
        {0x2201, 0x3100, 0x0D, 0x04, true, 0}},
       V{"primary_display=0", "HID Mouse=Not Found", "HID VendorDefined=Not Found", "HID Keyboard=Not Found",
         "HID ConsumerControl=Not Found", "HID Digitizer=Not Found"}},
      {"every kind, install states that are not installed or unread",
       {{0xFFFF, 0x0000, 0x01, 0x02, true, 1},
        {0x2200, 0x3900, 0x01, 0x06, false, 0},
        {0x2200, 0x3440, 0x0C, 0x01, true, 0},
        {0x2200, 0x3300, 0x8C, 0x01, true, 2},
        {0x2200, 0x3000, 0x0D, 0x0E, true, 0}},
       V{"primary_display=0", "HID Mouse=NG", "HID VendorDefined=NG", "HID Keyboard=NG", "HID ConsumerControl=OK",
         "HID Digitizer=Not Found"}},
      {"the later of two like collections decides",
       {{0x2200, 0x3600, 0xFF, 0x01, true, 0}, {0x2200, 0x3500, 0xFF, 0x01, true, 5}},
       V{"primary_display=0", "HID Mouse=Not Found", "HID VendorDefined=NG", "HID Keyboard=Not Found",
         "HID ConsumerControl=Not Found", "HID Digitizer=Not Found"}},
  };
  // Compares the whole list, so a wrong order or an extra pair fails as well.
  for (const Case& c : kCases) EXPECT_EQ(values(c.interfaces), c.expected) << c.what;
}

}  // namespace
}  // namespace main::qm8_report
