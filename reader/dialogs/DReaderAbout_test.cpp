// The About box in its frame under Wine: the versions and link as the host gives them,
// the product picture from the host's file or the library's own, the link opened only
// when it is a web link, and the ways out.
#include "reader/dialogs/DReaderAbout.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <string>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CQuilloraDialog.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/dialogs/ReaderDialogIds.h"
#include "reader/dialogs/ReaderDialogTestSupport.h"

namespace reader {
namespace {

using testsupport::ModalScript;

// Answers the version and the branding strings by sub-code.
class BrandingHost : public host::TestHost {
 public:
  // The variable arguments are read in the order hostString passes them: the sub-code, then the
  // CString to fill. An unknown sub-code returns 0 and leaves the text untouched.
  INT_PTR query(int32_t code, ...) override {
    if (code == host::kQueryVersion) return static_cast<INT_PTR>(version);
    if (code != host::kQueryHostString) return 0;
    va_list args;
    va_start(args, code);
    const int32_t subCode = va_arg(args, int32_t);
    CString* text = va_arg(args, CString*);
    va_end(args);
    if (subCode == host::kStringHomePage) *text = homePage;
    else if (subCode == host::kStringProductImage) *text = picture;
    else return 0;
    return 1;
  }
  uint32_t version = 0x0C050102;
  CString homePage = L"http://www.quillora.example/reader";
  CString picture;
};

// A PNG of one colour written by GDI+, as a host's product picture would be.
std::wstring writePicture(const wchar_t* name, int size, COLORREF colour) {
  platform_windows::CVkBitmap bitmap;
  // Failure here or in saving gives an empty name, which the calling test asserts against.
  if (!bitmap.create(32, size, size)) return L"";
  const HBRUSH brush = CreateSolidBrush(colour);
  RECT all = {0, 0, size, size};
  FillRect(bitmap.dc(), &all, brush);
  DeleteObject(brush);
  // GDI may batch its drawing, so the fill must be finished before the pixels are touched
  // directly.
  GdiFlush();
  // FillRect leaves the top byte of a 32-bit pixel at zero, which would read as transparent;
  // setting it makes the picture opaque.
  for (int y = 0; y < size; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(bitmap.row(y));
    for (int x = 0; x < size; ++x) row[x] |= 0xFF000000u;
  }
  return platform_windows::testsupport::savePng(bitmap, name) ? name : L"";
}

// Holds what each test needs around a box: a GDI+ session, the application object, a host, and the
// two window handles that the script's steps share.
class AboutTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.ok());
    platform_windows::LoadLanguage(L"EN_US");
  }
  // Gives a step that is true once the dialog's frame is visible. It also stores both handles, so
  // it has to come before the steps that use content_ or frame_.
  ModalScript::Step up(DReaderAbout* dialog) {
    return [this, dialog] {
      content_ = dialog->GetSafeHwnd();
      frame_ = content_ ? GetParent(content_) : nullptr;
      return frame_ && IsWindowVisible(frame_);
    };
  }
  // Text longer than 255 characters would be cut off.
  std::wstring text(HWND window) const {
    wchar_t t[256] = {};
    GetWindowTextW(window, t, 256);
    return t;
  }
  std::wstring text(int id) const { return text(GetDlgItem(content_, id)); }

  platform_windows::GdiplusSession gdiplus_;
  CWinApp app_{L"AboutTest"};
  BrandingHost host_;
  HWND content_ = nullptr;
  HWND frame_ = nullptr;
};

// Runs the box once from host to click: the facts are read, the window's texts and one picture
// pixel are collected while it is open, the link is clicked, and OK closes it.
TEST_F(AboutTest, TheBoxShowsTheHostsVersionTheFixedOneTheLinkAndThePicture) {
  const COLORREF red = RGB(220, 30, 30);
  host_.picture = writePicture(L"about_product.png", 40, red).c_str();
  ASSERT_FALSE(host_.picture.IsEmpty());
  // Captured by reference in openLink, so it has to outlive the box.
  std::vector<CString> opened;
  AboutFacts facts = aboutFactsFromHost(&host_);
  // Set before the dialog is constructed, so that the shell's default is not used and the click is
  // only recorded.
  facts.openLink = [&](const CString& link) { opened.push_back(link); };
  auto* dialog = new DReaderAbout(facts);
  // The constructor has already loaded the picture, so its width can be checked before a window
  // exists.
  EXPECT_EQ(dialog->picture().GetWidth(), 40) << "the host's picture";
  platform_windows::CQuilloraDialog frame(dialog);
  std::wstring caption, edition, product, updated, link;
  COLORREF pictureCentre = 0;
  // Set up before DoModal, which does not return until the box is closed. The steps copy texts
  // into locals because the windows can no longer be asked afterwards.
  ModalScript script({up(dialog),
                      [&] {
                        caption = text(frame_);
                        edition = text(IDC_ABOUT_EDITION);
                        product = text(IDC_ABOUT_PRODUCT_VERSION);
                        updated = text(IDC_ABOUT_UPDATED_VERSION);
                        link = text(IDC_ABOUT_HOMEPAGE);
                        // Gives the box time to paint, since the colour is read from the screen.
                        testsupport::pump(150);
                        // The picture: a square of the area's height at its right edge.
                        RECT area;
                        GetWindowRect(GetDlgItem(content_, IDC_ABOUT_PICTURE), &area);
                        const int side = area.bottom - area.top;
                        const HDC screen = GetDC(nullptr);
                        // Half a side in from the right and down from the top is the centre of the
                        // square OnPaint draws.
                        pictureCentre = GetPixel(screen, area.right - side / 2, area.top + side / 2);
                        ReleaseDC(nullptr, screen);
                        testsupport::saveScreenPicture(frame_, L"about");
                        return testsupport::clickAt(testsupport::centreOf(GetDlgItem(content_, IDC_ABOUT_HOMEPAGE)));
                      },
                      [&] {
                        // Lets the click on the link be handled before OK ends the box.
                        testsupport::pump(100);
                        return testsupport::clickAt(testsupport::centreOf(GetDlgItem(content_, IDOK)));
                      }});
  EXPECT_EQ(frame.DoModal(), IDOK);
  EXPECT_FALSE(script.timedOut());
  EXPECT_EQ(caption, L"About QuilloraReader");
  EXPECT_EQ(edition, L"Quillora3 Reader");
  EXPECT_EQ(product, L"3.12.5.258");
  EXPECT_EQ(updated, L"3.12.5.4363");
  EXPECT_EQ(link, L"www.quillora.example/reader");
  EXPECT_EQ(pictureCentre, red);
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0], CString(L"http://www.quillora.example/reader")) << "the whole link is opened";
}

// Checks the shown text for every case, but clicks only for an https link and a program name. The
// http prefix is dropped whatever its case, while https and other schemes stay visible.
TEST_F(AboutTest, LinksAreShownWithoutHttpAndOnlyWebLinksAreOpened) {
  struct Case {
    const wchar_t* link;
    const wchar_t* shown;
    bool opened;
  } cases[] = {
      {L"http://a.example", L"a.example", true},
      {L"HTTP://b.example", L"b.example", true},
      {L"https://c.example", L"https://c.example", true},
      {L"www.d.example", L"www.d.example", false},
      {L"calc.exe", L"calc.exe", false},
      {L"file://c:/windows/notepad.exe", L"file://c:/windows/notepad.exe", false},
      {L"", L"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(shownHomepageLink(CString(c.link)), CString(c.shown)) << c.link;
  // The click, in the box: one case each way.
  for (const Case& c : {cases[2], cases[4]}) {
    // New for each case, so the size counts the clicks of this box alone.
    std::vector<CString> opened;
    AboutFacts facts;
    facts.homepageLink = c.link;
    facts.openLink = [&](const CString& link) { opened.push_back(link); };
    auto* dialog = new DReaderAbout(facts);
    platform_windows::CQuilloraDialog frame(dialog);
    ModalScript script({up(dialog),
                        [&] { return testsupport::clickAt(testsupport::centreOf(GetDlgItem(content_, IDC_ABOUT_HOMEPAGE))); },
                        [&] {
                          testsupport::pump(100);
                          // Escape ends the box with IDCANCEL, whether or not the link was opened.
                          return testsupport::pressKey(VK_ESCAPE);
                        }});
    EXPECT_EQ(frame.DoModal(), IDCANCEL);
    EXPECT_EQ(opened.size(), c.opened ? 1u : 0u) << c.link;
  }
}

// Covers both ends of the range: with all bits set the parts must come out as 255, 255 and 65535,
// not as negative numbers.
TEST_F(AboutTest, HostVersionsAreShownAsThreeAndTheirParts) {
  struct Case {
    uint32_t version;
    const wchar_t* shown;
  } cases[] = {{0x0C050102, L"3.12.5.258"}, {0, L"3.0.0.0"}, {0xFFFFFFFF, L"3.255.255.65535"}};
  for (const Case& c : cases) EXPECT_EQ(hostVersionText(c.version), CString(c.shown));
}

// Each path fails at a different point of loadPictureFile: the empty one at once, the missing one
// on opening, and the junk file in the decoder after all its 13 bytes were read. In each case the
// constructor falls back to the resource, which is 96 by 96.
TEST_F(AboutTest, AMissingOrUnreadablePictureFileGivesTheLibrarysPicture) {
  const HANDLE junk = CreateFileW(L"about_junk.png", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
  DWORD written = 0;
  // 13 is the length of the text without its terminating zero.
  WriteFile(junk, "not a picture", 13, &written, nullptr);
  CloseHandle(junk);
  for (const wchar_t* path : {L"", L"no_such_picture.png", L"about_junk.png"}) {
    AboutFacts facts;
    facts.productImagePath = path;
    // No window is created; constructing the dialog is enough to load the picture.
    DReaderAbout dialog(facts);
    EXPECT_EQ(dialog.picture().GetWidth(), 96) << path;
    EXPECT_EQ(dialog.picture().GetHeight(), 96) << path;
  }
}

// The caption's close button must give the same result as Escape, IDCANCEL.
TEST_F(AboutTest, TheFramesCloseButtonEndsTheBox) {
  auto* dialog = new DReaderAbout(aboutFactsFromHost(&host_));
  platform_windows::CQuilloraDialog frame(dialog);
  ModalScript script({up(dialog), [&] {
                        // No picture from the host: the library's own.
                        testsupport::pump(100);
                        testsupport::saveScreenPicture(frame_, L"about_own_picture");
                        POINT close;
                        // The click happens only if the button's position was found, so close is
                        // not used unset.
                        return testsupport::closeButtonPoint(frame_, &close) && testsupport::clickAt(close);
                      }});
  EXPECT_EQ(frame.DoModal(), IDCANCEL);
  EXPECT_FALSE(script.timedOut());
}

}  // namespace
}  // namespace reader
