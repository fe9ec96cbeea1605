// The cast client's rules without a window: the monitor choice and the centres it
// reports, the typed server list on a profile, what a closed session leads to, and the
// key countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cast/model/ClientSession.h"
#include "cast/model/MonitorChoice.h"
#include "cast/model/ScreenPicker.h"
#include "cast/model/TypedServers.h"
#include "classlib/MemoryProfileStore.h"

namespace quillora::cast {
namespace {

const ClientMonitor kLeft{-1920, 0, 0, 1080, false};
const ClientMonitor kPrimary{0, 0, 1920, 1080, true};
const ClientMonitor kRight{1920, -7, 3201, 1017, false};

std::string centres(const std::vector<ClientMonitor>& monitors, uint32_t stored, size_t* left = nullptr) {
  std::string s;
  for (const CentrePoint& p : chosenCentres(monitors, stored, left)) {
    s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  }
  return s;
}

TEST(MonitorChoice, TheStoredMaskOrThePrimaryByDefault) {
  const std::vector<ClientMonitor> three{kLeft, kPrimary, kRight};
  struct Case {
    uint32_t stored;
    const char* expected;
  };
  const Case cases[] = {
      {0, "(960,540)"},                 // nothing stored: the primary's centre
      {0b001, "(-960,540)"},            // truncated toward zero
      {0b101, "(-960,540)(2560,505)"},  // enumeration order
      {0b1000, "(960,540)"},            // a monitor that is gone: the default again
      {0b1100, "(2560,505)"},           // its bit stays ignored
      {0xFFFFFFFFu, "(-960,540)(960,540)(2560,505)"},
  };
  for (const Case& c : cases) EXPECT_EQ(centres(three, c.stored), c.expected) << c.stored;
  EXPECT_EQ(centres({kLeft, kRight}, 0), "");  // no primary: nothing chosen
  EXPECT_TRUE(chosenByStoredMask(three, 0b010, 1));
  EXPECT_FALSE(chosenByStoredMask(three, 0, 1));  // chosen by default only
  EXPECT_FALSE(chosenByStoredMask(three, 0b1000, 3));
}

TEST(MonitorChoice, AtMostEightCentresAreReportedTheRestCounted) {
  std::vector<ClientMonitor> nine;
  for (int32_t i = 0; i < 9; ++i) nine.push_back({i * 100, 0, i * 100 + 100, 100, i == 0});
  size_t left = 99;
  EXPECT_EQ(chosenCentres(nine, 0x1FF, &left).size(), 8u);
  EXPECT_EQ(left, 1u);
  EXPECT_EQ(centres(nine, 0x1FF).substr(0, 16), "(50,50)(150,50)(");
  EXPECT_EQ(chosenCentres(nine, 0x100, &left).size(), 1u);
  EXPECT_EQ(left, 0u);
}

std::string placed(const std::vector<ClientMonitor>& monitors, int32_t w, int32_t h) {
  std::string s;
  for (const PickerRect& r : placeScreens(monitors, w, h)) {
    s += "(" + std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
         std::to_string(r.bottom) + ")";
  }
  return s;
}

// A 280 x 200 picker: the monitors go into (20, 20)-(260, 180).
TEST(ScreenPicker, MonitorsToScaleCentredAcrossTheSpareRoom) {
  struct Case {
    const char* layout;
    std::vector<ClientMonitor> monitors;
    const char* expected;
  };
  const Case cases[] = {
      {"side by side, centred down", {{0, 0, 1920, 1080, true}, {1920, 0, 3840, 1080, false}},
       "(20,66,140,133)(140,66,260,133)"},
      {"stacked, centred across", {{0, 0, 1920, 1080, true}, {0, 1080, 1920, 2160, false}},
       "(69,20,211,100)(69,100,211,180)"},
      // Negative origins: the offsets cut toward zero (floor would move them a pixel).
      {"left of the origin", {{-1280, 0, 0, 1024, false}, {0, 0, 1920, 1080, true}},
       "(20,59,116,135)(116,59,260,140)"},
      {"above the origin", {{0, -1080, 1920, 0, false}, {0, 0, 1920, 1080, true}},
       "(69,20,211,100)(69,100,211,180)"},
      {"one monitor", {{0, 0, 1920, 1080, true}}, "(20,32,260,167)"},
      // Nothing to scale: empty rectangles, no division by zero.
      {"empty monitor", {{5, 5, 5, 5, true}}, "(0,0,0,0)"},
  };
  for (const Case& c : cases) EXPECT_EQ(placed(c.monitors, 280, 200), c.expected) << c.layout;
  EXPECT_EQ(placed({}, 280, 200), "");
  EXPECT_EQ(placed({kPrimary}, 4, 20), "(0,0,0,0)");  // no room: the margins meet
}

// The scale is single precision, and so is every product with it: 260 / 3200 as a float
// times 3200 is 260 again, where the product in double is 259.99999 and loses a pixel.
TEST(ScreenPicker, ProductsWithTheScaleStayInSinglePrecision) {
  const std::vector<ClientMonitor> monitors = {{0, 0, 1920, 1080, true}, {1920, 0, 3200, 1024, false}};
  EXPECT_EQ(placed(monitors, 300, 200), "(20,56,176,143)(176,56,280,139)");
  // The area's last column, x = 279, is on the right monitor.
  const std::vector<PickerRect> pickers = placeScreens(monitors, 300, 200);
  EXPECT_EQ(hitScreen(pickers, 279, 100, 300, false), 1);
  EXPECT_EQ(hitScreen(pickers, 21, 100, 300, true), 1);  // W - x = 279
  EXPECT_EQ(hitScreen(pickers, 280, 100, 300, false), -1);
}

TEST(ScreenPicker, LabelsShrinkWithTheRootOfTheCount) {
  EXPECT_EQ(screenLabelHeight(180, 1), 20);
  EXPECT_EQ(screenLabelHeight(180, 0), 20);
  EXPECT_EQ(screenLabelHeight(180, 2), 14);
  EXPECT_EQ(screenLabelHeight(180, 4), 10);  // half the one-monitor height
}

TEST(ScreenPicker, AClickFlipsTheStoredBitOfTheMonitorUnderIt) {
  const std::vector<PickerRect> pickers = {{20, 66, 140, 133}, {140, 66, 260, 133}};
  EXPECT_EQ(hitScreen(pickers, 30, 70, 280, false), 0);
  EXPECT_EQ(hitScreen(pickers, 140, 70, 280, false), 1);  // a shared edge belongs to the right one
  EXPECT_EQ(hitScreen(pickers, 10, 70, 280, false), -1);
  EXPECT_EQ(hitScreen(pickers, 30, 133, 280, false), -1);
  EXPECT_EQ(hitScreen(pickers, 30, 70, 280, true), 1);  // mirrored: x counts from the right
  EXPECT_EQ(hitScreen(pickers, 250, 70, 280, true), 0);

  // Three monitors, the middle one primary.
  const std::vector<ClientMonitor> three = {kLeft, kPrimary, kRight};
  struct Case {
    uint32_t stored;
    int click;
    uint32_t after;
    uint64_t chosen;
    bool framed;  // the clicked monitor chosen by the stored value itself
  };
  const Case cases[] = {
      {0, 2, 0x4, 0x4, true},      // another monitor: the primary loses its default mark
      {0, 1, 0x2, 0x2, true},      // the primary itself: now stored, framed
      {0x2, 1, 0x0, 0x2, false},   // off again: back to the primary default, unframed
      {0x10, 0, 0x11, 0x1, true},  // a gone monitor's bit stays and is ignored
      {0x5, 0, 0x4, 0x4, false},
      {0x1, -1, 0x1, 0x1, true},   // no hit
      {0x1, 40, 0x1, 0x1, true},   // no bit for it
  };
  for (const Case& c : cases) {
    const uint32_t after = toggledScreens(c.stored, c.click);
    EXPECT_EQ(after, c.after) << c.stored << " " << c.click;
    EXPECT_EQ(chosenMonitors(three, after), c.chosen) << c.stored << " " << c.click;
    if (c.click >= 0 && c.click < 3) EXPECT_EQ(chosenByStoredMask(three, after, c.click), c.framed) << c.stored;
  }
  EXPECT_EQ(chosenMonitors(three, 0x10), 0x2u);  // no stored bit matches: the primary default
  EXPECT_FALSE(chosenByStoredMask(three, 0x10, 1));
}

class TypedServersTest : public ::testing::Test {
 protected:
  void fill(std::initializer_list<const wchar_t*> values) {
    int i = 1;
    for (const wchar_t* v : values) profile.WriteProfileString(CString(L"Cast"), name(i++), CString(v));
  }
  static CString name(int i) {
    CString n;
    n.Format(L"ClntUserSvr%d", i);
    return n;
  }
  std::string list() {
    std::string s;
    for (int i = 0; i < countTypedServers(profile); ++i) s += (i ? "," : "") + getTypedServer(profile, i).toUtf8();
    return s;
  }
  MemoryProfileStore store;
  CProfile profile{&store};
};

TEST_F(TypedServersTest, AnAcceptedAddressGoesFirstOnceAndTheTwentiethFallsOut) {
  fill({L"alpha", L"beta", L"gamma"});
  rememberTypedServer(CString(L"beta"), profile);
  EXPECT_EQ(list(), "beta,alpha,gamma");
  rememberTypedServer(CString(L"delta"), profile);
  EXPECT_EQ(list(), "delta,beta,alpha,gamma");
  rememberTypedServer(CString(L"Alpha"), profile);  // letter case counts
  EXPECT_EQ(list(), "Alpha,delta,beta,alpha,gamma");

  for (int i = 1; i <= 20; ++i)
    profile.WriteProfileString(CString(L"Cast"), name(i), CString(std::to_wstring(i).c_str()));
  rememberTypedServer(CString(L"new"), profile);
  EXPECT_EQ(countTypedServers(profile), 20);
  EXPECT_EQ(getTypedServer(profile, 0), CString(L"new"));
  EXPECT_EQ(getTypedServer(profile, 19), CString(L"19"));
  rememberTypedServer(CString(L"19"), profile);  // the 20th itself: no duplicate
  EXPECT_EQ(getTypedServer(profile, 0), CString(L"19"));
  EXPECT_EQ(getTypedServer(profile, 19), CString(L"18"));
  EXPECT_EQ(countTypedServers(profile), 20);
}

TEST_F(TypedServersTest, RemovingMovesTheRestUpAndAGapEndsTheList) {
  fill({L"alpha", L"beta", L"gamma"});
  removeTypedServer(profile, 1);
  EXPECT_EQ(list(), "alpha,gamma");
  CString gone;
  EXPECT_FALSE(store.readString(CString(L"Cast"), name(3), &gone));  // deleted, not emptied
  fill({L"a", L"", L"c"});
  EXPECT_EQ(list(), "a");
  // Accepting fills the gap; what lies beyond it stays unseen.
  rememberTypedServer(CString(L"b"), profile);
  EXPECT_EQ(list(), "b,a,c");
}

TEST(CloseReaction, ByStateAndReason) {
  using A = CloseReaction::Advice;
  using T = CloseReaction::Then;
  struct Case {
    ClientState state;
    uint8_t reason;
    A advice;
    T then;
  };
  const Case cases[] = {
      {ClientState::kConnecting, 1, A::kNone, T::kBackToStandby},
      {ClientState::kConnecting, 3, A::kRejected, T::kBackToStandby},
      {ClientState::kConnecting, 0, A::kCannotConnect, T::kBackToStandby},
      {ClientState::kConnecting, 2, A::kCannotConnect, T::kBackToStandby},
      {ClientState::kStandby, 7, A::kCannotConnect, T::kBackToStandby},
      {ClientState::kConnected, 0, A::kNone, T::kExit},
      {ClientState::kConnected, 2, A::kNone, T::kBackToStandby},
      {ClientState::kConnected, 1, A::kNone, T::kNothing},
      {ClientState::kConnected, 3, A::kNone, T::kNothing},
  };
  for (const Case& c : cases) {
    const CloseReaction r = closeReaction(c.state, c.reason);
    EXPECT_EQ(r.advice, c.advice) << static_cast<int>(c.state) << "/" << int{c.reason};
    EXPECT_EQ(r.then, c.then) << static_cast<int>(c.state) << "/" << int{c.reason};
    EXPECT_EQ(r.toStandbyNow, c.state == ClientState::kConnected);
  }
}

TEST(KeyCountdown, ShowsEachSecondDownToZeroThenExpires) {
  const uint32_t start = 0xFFFFF000u;  // the tick wraps on the way
  EXPECT_EQ(countdownAt(start, start, 14).shown, 14);
  EXPECT_EQ(countdownAt(start, start + 999, 14).shown, 14);
  EXPECT_EQ(countdownAt(start, start + 1000, 14).shown, 13);
  EXPECT_EQ(countdownAt(start, start + 14999, 14).shown, 0);
  EXPECT_FALSE(countdownAt(start, start + 14999, 14).expired);
  EXPECT_TRUE(countdownAt(start, start + 15000, 14).expired);
}

}  // namespace
}  // namespace quillora::cast
