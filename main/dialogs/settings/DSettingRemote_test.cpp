// The Remote page inside the real settings window under Wine: the code of the last
// address module for module as python3-qrcodegen makes it, its picture on the view, a new
// address shown at the next refresh, the red cross without one, and the server switch
// that the host must accept before the profile changes. Pictures: settings_remote_*.png.
#include "main/dialogs/settings/DSettingRemote.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "main/dialogs/settings/SettingsPageTestSupport.h"
#include "main/setting/ServerCode.h"
#include "main/setting/SettingsTabs.h"
#include "main/setting/testdata/server_code_testdata.h"
#include "platform/TraceTestSupport.h"

namespace main::setting {
namespace {

using platform_windows::CVkBitmap;
using platform_windows::testsupport::pixelAt;
using testsupport::pumpAll;
using testsupport::SettingsPageTest;

// The calls that switch a server: the properties page's status timer may ask its
// questions ("query ...") during any pump.
std::vector<std::string> switchCalls(const std::vector<std::string>& calls) {
  std::vector<std::string> kept;
  for (const std::string& call : calls)
    if (call.rfind("query ", 0) != 0) kept.push_back(call);
  return kept;
}

constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kRed = 0xFF0000;

class RemotePageTest : public SettingsPageTest {
 protected:
  RemotePageTest() {
    testsupport::deleteValue(L"Remote", L"SvrStart");
    testsupport::deleteValue(L"Cast", L"SvrStart");
  }
  ~RemotePageTest() override {
    testsupport::deleteValue(L"Remote", L"SvrStart");
    testsupport::deleteValue(L"Cast", L"SvrStart");
  }

  DSettingRemote& page() { return *static_cast<DSettingRemote*>(window->page(kRemotePage)); }
  HWND box() { return page().GetDlgItem(IDC_RM_START); }
  bool boxTicked() { return ::SendMessageW(box(), BM_GETCHECK, 0, 0) == BST_CHECKED; }
  HWND castBox() { return page().GetDlgItem(IDC_RM_CAST); }
  bool castBoxTicked() { return ::SendMessageW(castBox(), BM_GETCHECK, 0, 0) == BST_CHECKED; }

  // The view 200 pixels square, printed.
  void renderCode(CVkBitmap& out) {
    page().codeView().SetWindowPos(nullptr, 0, 0, 200, 200, SWP_NOMOVE | SWP_NOZORDER);
    ASSERT_TRUE(platform_windows::testsupport::renderWindow(page().codeView().GetSafeHwnd(), out));
  }
};

std::vector<std::string> rowsOf(const DSettingRemote::CServerQRCode& view) {
  std::vector<std::string> rows;
  for (int r = 0; r < view.size(); ++r) {
    std::string row;
    for (int c = 0; c < view.size(); ++c) row += view.modules()[static_cast<size_t>(r * view.size() + c)] ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST_F(RemotePageTest, TwoAddressesShowTheLastOnesCodeAsPythonQrcodegenMakesIt) {
  addresses = {"10.0.0.7", "192.168.1.20"};
  quillora::testsupport::TraceLines trace;
  open(kRemotePage);
  ASSERT_EQ(window->currentKind(), kRemotePage);
  EXPECT_EQ(page().address(), "192.168.1.20");
  const std::vector<std::string> rows = rowsOf(page().codeView());
  ASSERT_EQ(rows.size(), static_cast<size_t>(testdata::kServerCodeSide));
  for (int r = 0; r < testdata::kServerCodeSide; ++r) EXPECT_EQ(rows[r], testdata::kServerCodeRows[r]) << "row " << r;
  EXPECT_TRUE(::IsWindowEnabled(box()));
  EXPECT_TRUE(trace.has("RemoteSetting: Server IP : 192.168.1.20"));
  wchar_t text[64] = L"";
  ::GetWindowTextW(box(), text, 64);
  EXPECT_STREQ(text, L"Activate Server");
  ::GetDlgItemTextW(page().GetSafeHwnd(), IDC_RM_ADDRESS_LABEL, text, 64);
  EXPECT_STREQ(text, L"IP Address");
  savePicture(L"settings_remote_code.png");

  // On a view 200 pixels wide each module is 9 pixels, from (5, 5).
  CVkBitmap shot;
  renderCode(shot);
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 21; ++c) {
      const uint32_t want = testdata::kServerCodeRows[r][c] == '#' ? kBlack : kWhite;
      EXPECT_EQ(pixelAt(shot, 5 + 9 * c, 5 + 9 * r), want) << r << "," << c;
      EXPECT_EQ(pixelAt(shot, 13 + 9 * c, 13 + 9 * r), want) << r << "," << c;
    }
  }
  for (const int edge : {0, 4, 194, 199}) {
    EXPECT_EQ(pixelAt(shot, edge, 100), kWhite) << edge;
    EXPECT_EQ(pixelAt(shot, 100, edge), kWhite) << edge;
  }
  (void)platform_windows::testsupport::savePng(shot, L"settings_remote_code_200px.png");
}

TEST_F(RemotePageTest, ANewAddressShowsAtTheNextRefreshEvenAtTheSameSize) {
  addresses = {"192.168.1.20"};
  open(kRemotePage);
  const std::vector<std::string> before = rowsOf(page().codeView());
  addresses = {"192.168.1.21"};
  window->selectPage(kGeneralPage);
  window->selectPage(kRemotePage);
  pumpAll();
  EXPECT_EQ(page().address(), "192.168.1.21");
  std::vector<uint8_t> modules;
  ASSERT_EQ(encodeServerCode("192.168.1.21", modules), 21);
  const std::vector<std::string> after = rowsOf(page().codeView());
  ASSERT_EQ(after.size(), 21u);
  EXPECT_NE(after, before);
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 21; ++c) {
      EXPECT_EQ(after[r][c] == '#', modules[static_cast<size_t>(r * 21 + c)] != 0) << r << "," << c;
    }
  }
  // And the picture follows.
  CVkBitmap shot;
  renderCode(shot);
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 21; ++c) {
      EXPECT_EQ(pixelAt(shot, 9 + 9 * c, 9 + 9 * r), modules[static_cast<size_t>(r * 21 + c)] ? kBlack : kWhite);
    }
  }
}

TEST_F(RemotePageTest, WithoutAnAddressARedCrossAndNoSwitch) {
  struct Case {
    const char* name;
    std::vector<std::string> addresses;
  };
  const Case cases[] = {
      {"no address", {}},
      {"an address no code holds", {std::string(4096, 'x')}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    addresses = c.addresses;
    quillora::testsupport::TraceLines trace;
    open(kRemotePage);
    EXPECT_EQ(page().codeView().size(), 0);
    EXPECT_EQ(page().address(), "");
    EXPECT_FALSE(::IsWindowEnabled(box()));
    EXPECT_FALSE(trace.has("Server IP"));
    // Cells of trunc(200 x 0.05) = 10 from trunc((200 - 210) / 2) = -5, cut at the edges.
    CVkBitmap shot;
    renderCode(shot);
    for (const POINT& p : {POINT{0, 0}, POINT{4, 4}, POINT{100, 100}, POINT{197, 2}, POINT{2, 197}, POINT{199, 199}}) {
      EXPECT_EQ(pixelAt(shot, p.x, p.y), kRed) << p.x << "," << p.y;
    }
    for (const POINT& p : {POINT{100, 0}, POINT{0, 100}, POINT{100, 50}, POINT{15, 5}}) {
      EXPECT_EQ(pixelAt(shot, p.x, p.y), kWhite) << p.x << "," << p.y;
    }
    if (c.addresses.empty()) savePicture(L"settings_remote_no_network.png");
  }

  // An address longer than IPv4's still gives a code, and the view paints it.
  addresses = {"fe80::1c2d:3e4f:5a6b:7c8d%12"};
  open(kRemotePage);
  EXPECT_EQ(page().codeView().size(), 25);
  EXPECT_TRUE(::IsWindowEnabled(box()));
  CVkBitmap shot;
  renderCode(shot);
  // 200 / 25 = 8 pixels a module from (0, 0): the finder's dark corner.
  EXPECT_EQ(pixelAt(shot, 0, 0), kBlack);
  EXPECT_EQ(pixelAt(shot, 8, 8), kWhite) << "the finder's light ring";
}

TEST_F(RemotePageTest, TheSwitchWritesTheProfileOnlyWhenTheHostSwitched) {
  struct Case {
    const char* name;
    int64_t stored;  // -1: no value
    int32_t hostAnswer;
    const char* call;
    int64_t storedAfter;
    bool tickedAfter;
  };
  const Case cases[] = {
      {"on, accepted", -1, 1, "remote 1 1", 1, true},
      {"on, refused", -1, 0, "remote 1 1", -1, false},
      {"off, accepted", 1, 1, "remote 1 0", 0, false},
      {"off, refused", 1, 0, "remote 1 0", 1, true},
  };
  addresses = {"192.168.1.20"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::deleteValue(L"Remote", L"SvrStart");
    if (c.stored >= 0) testsupport::writeNumber(L"Remote", L"SvrStart", static_cast<DWORD>(c.stored));
    open(kRemotePage);
    EXPECT_EQ(boxTicked(), c.stored == 1) << "the box shows the profile";
    host.answerRemote(host::kRemoteRun, c.hostAnswer);
    host.clearCalls();
    bool enabledDuringTheCall = true;
    host.onRemote = [&] { enabledDuringTheCall = ::IsWindowEnabled(box()) != FALSE; };
    // A click as the user makes it: the box ticks itself and tells the page.
    ::SendMessageW(box(), BM_CLICK, 0, 0);
    pumpAll();
    host.onRemote = nullptr;
    EXPECT_EQ(switchCalls(host.calls()), std::vector<std::string>{c.call});
    EXPECT_FALSE(enabledDuringTheCall) << "no second click while the host switches";
    EXPECT_TRUE(::IsWindowEnabled(box()));
    EXPECT_EQ(testsupport::readNumber(L"Remote", L"SvrStart"), c.storedAfter);
    EXPECT_EQ(boxTicked(), c.tickedAfter);
  }
}

// The cast server's box under the remote one: it shows Cast\SvrStart, a click asks the
// host to start or stop the cast server now, and the profile follows only when it did.
TEST_F(RemotePageTest, TheCastServerBoxWritesTheProfileOnlyWhenTheHostSwitched) {
  struct Case {
    const char* name;
    int64_t stored;  // -1: no value
    int32_t hostAnswer;
    const char* call;
    int64_t storedAfter;
    bool tickedAfter;
  };
  const Case cases[] = {
      {"on, accepted", -1, 1, "cast 8 1", 1, true},
      {"on, refused", -1, 0, "cast 8 1", -1, false},
      {"on from a value other than 1, accepted", 7, 1, "cast 8 1", 1, true},
      {"off, accepted", 1, 1, "cast 8 0", 0, false},
      {"off, refused", 1, 0, "cast 8 0", 1, true},
  };
  addresses = {"192.168.1.20"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    testsupport::deleteValue(L"Cast", L"SvrStart");
    if (c.stored >= 0) testsupport::writeNumber(L"Cast", L"SvrStart", static_cast<DWORD>(c.stored));
    open(kRemotePage);
    ASSERT_TRUE(::IsWindowVisible(castBox()));
    EXPECT_EQ(castBoxTicked(), c.stored == 1) << "the box shows the profile";
    host.answerCast(host::kCastServerRun, c.hostAnswer);
    host.clearCalls();
    ::SendMessageW(castBox(), BM_CLICK, 0, 0);
    pumpAll();
    EXPECT_EQ(switchCalls(host.calls()), std::vector<std::string>{c.call});
    EXPECT_TRUE(::IsWindowEnabled(castBox()));
    EXPECT_EQ(testsupport::readNumber(L"Cast", L"SvrStart"), c.storedAfter);
    EXPECT_EQ(castBoxTicked(), c.tickedAfter);
    EXPECT_EQ(testsupport::readNumber(L"Remote", L"SvrStart"), -1) << "the remote server's value is not touched";
  }
  // The text from the pack, and the box below the remote one without overlap.
  wchar_t text[64] = L"";
  ::GetWindowTextW(castBox(), text, 64);
  EXPECT_STREQ(text, L"Receive casts from other PCs");
  const RECT remote = inWindow(box()), cast = inWindow(castBox()), label = inWindow(page().GetDlgItem(IDC_RM_ADDRESS_LABEL));
  EXPECT_GE(cast.top, remote.bottom);
  EXPECT_GE(label.top, cast.bottom);
  EXPECT_EQ(cast.left, remote.left);
  testsupport::writeNumber(L"Cast", L"SvrStart", 1);
  open(kRemotePage);
  savePicture(L"settings_remote_cast.png");
}

TEST_F(RemotePageTest, ARightToLeftPackMirrorsThePageButNeverTheCode) {
  addresses = {"192.168.1.20"};
  platform_windows::LoadLanguage(L"AR_AE");
  open(kRemotePage);
  EXPECT_TRUE(page().GetExStyle() & WS_EX_LAYOUTRTL);
  CVkBitmap shot;
  savePicture(L"settings_remote_rtl.png", &shot);
  platform_windows::LoadLanguage(L"EN_US");
  // The code on the screen, module for module as python3-qrcodegen makes it: a mirrored
  // code would put a finder at the bottom right.
  const RECT view = inWindow(page().codeView().GetSafeHwnd());
  const CodeGrid grid = codeGrid(view.right - view.left, 21);
  ASSERT_GT(grid.cell, 2);
  for (int r = 0; r < 21; ++r) {
    for (int c = 0; c < 21; ++c) {
      const int x = view.left + grid.offset + c * grid.cell + grid.cell / 2;
      const int y = view.top + grid.offset + r * grid.cell + grid.cell / 2;
      EXPECT_EQ(pixelAt(shot, x, y), testdata::kServerCodeRows[r][c] == '#' ? kBlack : kWhite) << r << "," << c;
    }
  }
}

TEST(RemotePageAddresses, TheSystemsAddressesAreDottedIPv4Texts) {
  // The real road once: Wine gives this machine's name and addresses.
  for (const std::string& address : systemAddresses()) {
    int parts[4] = {-1, -1, -1, -1};
    char rest = 0;
    EXPECT_EQ(sscanf(address.c_str(), "%d.%d.%d.%d%c", &parts[0], &parts[1], &parts[2], &parts[3], &rest), 4)
        << address;
    for (const int part : parts) EXPECT_TRUE(part >= 0 && part <= 255) << address;
  }
}

}  // namespace
}  // namespace main::setting
