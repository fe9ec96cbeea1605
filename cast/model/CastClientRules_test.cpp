// The cast client's rules without a window: the monitor choice and the centres it
// reports, the typed server list on a profile, what a closed session leads to, and the
// key countdown.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cast/model/ClientSession.h"
#include "cast/model/MonitorChoice.h"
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
  EXPECT_TRUE(profile.GetProfileString(CString(L"Cast"), name(3)).IsEmpty());
  fill({L"a", L"", L"c"});
  EXPECT_EQ(list(), "a");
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
