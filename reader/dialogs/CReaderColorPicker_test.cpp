// The colour picker in its frame under Wine with clicks through the system's input queue:
// the first run, choosing swatches, storing user colours in the real registry (under a
// key of the test's own), the edits' bad input, and picking a pixel of another window
// without the system's pointer ever being replaced.
#include "reader/dialogs/CReaderColorPicker.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gui/CQuilloraDialog.h"
#include "reader/dialogs/ReaderDialogIds.h"
#include "reader/dialogs/ReaderDialogTestSupport.h"

namespace reader {
namespace {

using testsupport::ModalScript;

// Doubles as "no value" in stored(), so a test colour must differ from it to prove that something
// was written.
constexpr COLORREF kEmpty = RGB(240, 240, 240);

// The pixels of a cursor's pictures: the same shape gives the same bytes.
std::vector<unsigned char> cursorBits(HCURSOR cursor) {
  std::vector<unsigned char> bits;
  ICONINFO info = {};
  // GetIconInfo hands out copies of both bitmaps, which the loop deletes after reading.
  if (!GetIconInfo(cursor, &info)) return bits;
  for (HBITMAP bitmap : {info.hbmMask, info.hbmColor}) {
    // A monochrome cursor has no colour bitmap; its mask holds both halves of the picture.
    if (!bitmap) continue;
    BITMAP b = {};
    GetObjectW(bitmap, sizeof b, &b);
    std::vector<unsigned char> part(static_cast<size_t>(b.bmWidthBytes) * b.bmHeight);
    GetBitmapBits(bitmap, static_cast<LONG>(part.size()), part.data());
    bits.insert(bits.end(), part.begin(), part.end());
    DeleteObject(bitmap);
  }
  return bits;
}

// A window of another thread painted in one colour, as another program's would be.
class ColouredWindow {
 public:
  // Returns once the window exists and has been painted, so a test can read its pixels straight
  // away. The thread that creates the window also pumps its messages and destroys it, as Windows
  // requires.
  ColouredWindow(RECT place, COLORREF colour) {
    thread_ = std::thread([this, place, colour] {
      const HBRUSH brush = CreateSolidBrush(colour);
      WNDCLASSW type = {};
      type.lpfnWndProc = DefWindowProcW;
      type.hInstance = GetModuleHandleW(nullptr);
      type.hbrBackground = brush;
      type.lpszClassName = L"ReaderTestColouredWindow";
      RegisterClassW(&type);
      // Topmost keeps other windows from covering the colour, and no activation leaves the dialog
      // in the foreground with its keyboard input.
      const HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, type.lpszClassName, L"",
                                          WS_POPUP | WS_VISIBLE, place.left, place.top, place.right - place.left,
                                          place.bottom - place.top, nullptr, nullptr, type.hInstance, nullptr);
      // Forces the background to be painted before the handle is published to the waiting
      // constructor.
      UpdateWindow(window);
      window_.store(window);
      while (!stop_.load()) {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
        // Wakes on input or after 10 ms, which bounds how long a set stop_ goes unnoticed.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
      }
      DestroyWindow(window);
      UnregisterClassW(L"ReaderTestColouredWindow", GetModuleHandleW(nullptr));
      DeleteObject(brush);
    });
    while (!window_.load()) Sleep(5);
  }
  // Waits for the thread, so the window and its class are gone when this returns and another
  // instance may register the same class name.
  ~ColouredWindow() {
    stop_.store(true);
    thread_.join();
  }

 private:
  // Started in the constructor's body, when window_ and stop_ are already initialised, although
  // they are declared after it.
  std::thread thread_;
  std::atomic<HWND> window_{nullptr};
  std::atomic<bool> stop_{false};
};

// Gives each test a registry key of its own and the steps from which scripts are built. The steps
// run inside DoModal, and all that address a control depend on content_, which up() fills in.
class ColorPickerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(gdiplus_.ok());
    app_.SetPrompts(&prompts_);
    // The process id keeps parallel runs apart. The key is also deleted beforehand, in case an
    // earlier process with the same id left it behind.
    key_ = L"SOFTWARE\\Varnoke\\Quillora3\\ReaderTest" + std::to_wstring(GetCurrentProcessId());
    RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str());
  }
  void TearDown() override { RegDeleteTreeW(HKEY_CURRENT_USER, key_.c_str()); }

  // The stored value, or kEmpty when there is none.
  COLORREF stored(int index) const {
    DWORD data = 0, size = sizeof data;
    const std::wstring name = L"UserColor" + std::to_wstring(index);
    if (RegGetValueW(HKEY_CURRENT_USER, key_.c_str(), name.c_str(), RRF_RT_REG_DWORD, nullptr, &data, &size) !=
        ERROR_SUCCESS)
      return kEmpty;
    return data;
  }
  // Goes first in each script: it holds the script back by returning false until the frame is
  // visible, and records the two windows for the later steps.
  ModalScript::Step up(CReaderColorPicker* dialog) {
    return [this, dialog] {
      content_ = dialog->GetSafeHwnd();
      frame_ = content_ ? GetParent(content_) : nullptr;
      return frame_ && IsWindowVisible(frame_);
    };
  }
  HWND item(int id) const { return GetDlgItem(content_, id); }
  std::wstring text(int id) const {
    wchar_t t[64] = {};
    GetWindowTextW(item(id), t, 64);
    return t;
  }
  std::vector<std::wstring> edits() const { return {text(IDC_PICKER_RED), text(IDC_PICKER_GREEN), text(IDC_PICKER_BLUE)}; }
  // Gives the selected swatches by index: 0 to 9 are fixed, 10 to 14 are the user's.
  static std::vector<int> selection(CReaderColorPicker& dialog) {
    std::vector<int> chosen;
    for (int i = 0; i < 15; ++i)
      if (dialog.swatch(i).selected) chosen.push_back(i);
    return chosen;
  }
  // A click on a control's centre through the input queue, then the dialog sees it.
  ModalScript::Step click(int id) {
    // The control is looked up when the step runs, since content_ is still null while the script
    // is being built.
    return [this, id] { return testsupport::clickAt(testsupport::centreOf(item(id))); };
  }
  // Queued input is handled some time after it is sent, so messages are pumped for 120 ms before a
  // following step reads the result.
  ModalScript::Step settle() {
    return [] {
      testsupport::pump(120);
      return true;
    };
  }

  platform_windows::GdiplusSession gdiplus_;
  CWinApp app_{L"ColorPickerTest"};
  ::testsupport::ScriptedPrompts prompts_;
  std::wstring key_;
  HWND content_ = nullptr;
  HWND frame_ = nullptr;
};

// Walks the whole round: choose a fixed colour, choose an empty user swatch, store with "REG",
// then open a second dialog on the same key and load the colour from there.
TEST_F(ColorPickerTest, AFixedColourPutIntoAnEmptyUserSwatchIsStoredAndReadOnTheNextOpen) {
  auto* dialog = new CReaderColorPicker(key_.c_str());
  platform_windows::CQuilloraDialog frame(dialog);
  // Snapshots taken during the modal loop, because later clicks change the same dialog state. They
  // are checked after DoModal has returned.
  struct Seen {
    COLORREF users[5];
    bool regEnabledAtStart = true, regEnabledAfterUser = false;
    std::vector<int> selectedAtStart, selectedAfterFixed, selectedAfterUser;
    std::vector<std::wstring> editsAfterFixed;
    COLORREF currentAfterFixed = 0, currentAfterUser = 0;
  } seen;
  ModalScript script({up(dialog),
                      [&] {
                        for (int i = 0; i < 5; ++i) seen.users[i] = dialog->userColours[i];
                        seen.regEnabledAtStart = IsWindowEnabled(item(IDC_PICKER_REG)) != FALSE;
                        seen.selectedAtStart = selection(*dialog);
                        testsupport::pump(100);
                        testsupport::saveScreenPicture(frame_, L"color_picker_first_run");
                        return true;
                      },
                      click(IDC_PICKER_FIXED_FIRST + 2), settle(),
                      [&] {
                        seen.selectedAfterFixed = selection(*dialog);
                        seen.editsAfterFixed = edits();
                        seen.currentAfterFixed = dialog->currentColour;
                        return true;
                      },
                      click(IDC_PICKER_USER_FIRST + 3), settle(),
                      [&] {
                        seen.selectedAfterUser = selection(*dialog);
                        seen.currentAfterUser = dialog->currentColour;
                        seen.regEnabledAfterUser = IsWindowEnabled(item(IDC_PICKER_REG)) != FALSE;
                        return true;
                      },
                      click(IDC_PICKER_REG), settle(),
                      [&] {
                        testsupport::saveScreenPicture(frame_, L"color_picker_stored");
                        return true;
                      },
                      click(IDOK)});
  EXPECT_EQ(frame.DoModal(), IDOK);
  EXPECT_FALSE(script.timedOut());
  for (COLORREF c : seen.users) EXPECT_EQ(c, kEmpty) << "a first run has five empty user colours";
  EXPECT_FALSE(seen.regEnabledAtStart);
  EXPECT_TRUE(seen.selectedAtStart.empty());
  // Swatch 2 is 0x006400, that is red 0, green 100, blue 0, which the edits must show.
  EXPECT_EQ(seen.selectedAfterFixed, std::vector<int>{2});
  EXPECT_EQ(seen.editsAfterFixed, (std::vector<std::wstring>{L"0", L"100", L"0"}));
  EXPECT_EQ(seen.currentAfterFixed, RGB(0, 100, 0));
  // User swatch 3 follows the ten fixed ones, hence index 13.
  EXPECT_EQ(seen.selectedAfterUser, std::vector<int>{13}) << "only the clicked swatch stays selected";
  EXPECT_EQ(seen.currentAfterUser, RGB(0, 100, 0)) << "an empty user swatch leaves the colour";
  EXPECT_TRUE(seen.regEnabledAfterUser);
  EXPECT_EQ(dialog->currentColour, RGB(0, 100, 0));
  EXPECT_EQ(stored(3), RGB(0, 100, 0));
  // "REG" must write the selected swatch's value and leave the other four absent.
  for (int i : {0, 1, 2, 4}) EXPECT_EQ(stored(i), kEmpty) << i;

  // Opened again: the stored colour is back, and clicking it loads it.
  auto* again = new CReaderColorPicker(key_.c_str());
  platform_windows::CQuilloraDialog second(again);
  COLORREF readBack = 0;
  std::vector<std::wstring> editsAfterClick;
  ModalScript script2({up(again),
                       [&] {
                         readBack = again->userColours[3];
                         return true;
                       },
                       click(IDC_PICKER_USER_FIRST + 3), settle(),
                       [&] {
                         editsAfterClick = edits();
                         // Ends this run with Escape so that the check below also covers leaving
                         // by cancel.
                         return testsupport::pressKey(VK_ESCAPE);
                       }});
  EXPECT_EQ(second.DoModal(), IDCANCEL);
  EXPECT_FALSE(script2.timedOut());
  EXPECT_EQ(readBack, RGB(0, 100, 0));
  EXPECT_EQ(editsAfterClick, (std::vector<std::wstring>{L"0", L"100", L"0"}));
  // Cancelling does not restore the colour, so a caller has to look at DoModal's result before
  // using it.
  EXPECT_EQ(again->currentColour, RGB(0, 100, 0));
}

// Each case stores into the same user swatch and leaves with CANCEL, showing that "REG" writes at
// once and does not wait for OK.
TEST_F(ColorPickerTest, RegReadsTheEditsAsDecimalsKeepingTheirLowEightBits) {
  // Far too long for any integer type. As 10 to the power 10000 is a multiple of 256, the number
  // one below it has low eight bits 255.
  const std::wstring huge(10000, L'9');
  struct Case {
    std::wstring red, green, blue;
    // In the first case 300 keeps 300 - 256 = 44. In the second, digits count up to the first
    // other character, so "1x" gives 1, while "abc" and an empty edit give 0.
    COLORREF colour;
  } cases[] = {
      {L"300", L"20", L"30", RGB(44, 20, 30)},
      {L"1x", L"abc", L"", RGB(1, 0, 0)},
      {huge, std::wstring(10000, L'z'), L"255", RGB(255, 0, 255)},
  };
  for (const Case& c : cases) {
    auto* dialog = new CReaderColorPicker(key_.c_str());
    platform_windows::CQuilloraDialog frame(dialog);
    ModalScript script({up(dialog), click(IDC_PICKER_USER_FIRST + 1), settle(),
                        [&] {
                          // Filled in after the swatch click: from the second case on, the swatch
                          // holds the previous case's colour, and the click loads that into the
                          // edits.
                          SetWindowTextW(item(IDC_PICKER_RED), c.red.c_str());
                          SetWindowTextW(item(IDC_PICKER_GREEN), c.green.c_str());
                          SetWindowTextW(item(IDC_PICKER_BLUE), c.blue.c_str());
                          return true;
                        },
                        click(IDC_PICKER_REG), settle(), click(IDCANCEL)});
    EXPECT_EQ(frame.DoModal(), IDCANCEL) << "the frame ends with CANCEL";
    EXPECT_FALSE(script.timedOut());
    EXPECT_EQ(stored(1), c.colour) << "stored either way";
    EXPECT_EQ(dialog->userColours[1], c.colour);
  }
  // Bad input is taken as it is, without a message box.
  EXPECT_TRUE(prompts_.boxes().empty());
}

// With the key unusable, reading falls back to empty colours and the write fails quietly, while
// choosing a colour goes on working.
TEST_F(ColorPickerTest, AKeyThatCannotBeMadeGivesEmptyColoursAndStoresNothingSilently) {
  // A key name longer than the registry allows.
  key_ = L"SOFTWARE\\Varnoke\\Quillora3\\" + std::wstring(300, L'k');
  auto* dialog = new CReaderColorPicker(key_.c_str());
  platform_windows::CQuilloraDialog frame(dialog);
  COLORREF first = 0;
  ModalScript script({up(dialog),
                      [&] {
                        first = dialog->userColours[0];
                        return true;
                      },
                      click(IDC_PICKER_FIXED_FIRST + 1), settle(), click(IDC_PICKER_USER_FIRST), settle(),
                      click(IDC_PICKER_REG), settle(), click(IDOK)});
  EXPECT_EQ(frame.DoModal(), IDOK);
  EXPECT_FALSE(script.timedOut());
  EXPECT_EQ(first, kEmpty);
  // The swatch was selected and "REG" clicked, so a write was attempted; nothing may have arrived.
  EXPECT_EQ(stored(0), kEmpty);
  // Fixed swatch 1 is 0x000064, red 100. The empty user swatch clicked next leaves it in place,
  // and "REG" reads the same numbers back.
  EXPECT_EQ(dialog->currentColour, RGB(100, 0, 0)) << "the colour is still chosen";
  EXPECT_TRUE(prompts_.boxes().empty()) << "no message";
}

// Ends picking in both ways, by a click outside the dialog and by Escape, and compares the system
// arrow's picture before, during and after.
TEST_F(ColorPickerTest, PickTakesAnotherWindowsPixelAndNeverReplacesTheSystemPointer) {
  const COLORREF target = RGB(0x20, 0x60, 0xA0);
  // The point used below, 1000, 575, is the centre of this rectangle.
  ColouredWindow other(RECT{900, 500, 1100, 650}, target);
  const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
  // The picture is compared and not the handle, since a replaced system cursor could keep the same
  // handle.
  const std::vector<unsigned char> arrowBefore = cursorBits(arrow);
  ASSERT_FALSE(arrowBefore.empty());

  struct Case {
    const char* name;
    bool clickOther;  // else Escape while picking
    INT_PTR result;
  } cases[] = {{"a click on the other window", true, IDOK}, {"Escape while picking", false, IDCANCEL}};
  for (const Case& c : cases) {
    auto* dialog = new CReaderColorPicker(key_.c_str());
    platform_windows::CQuilloraDialog frame(dialog);
    bool pickingSeen = false, eyedropperShown = false, arrowKept = false;
    std::vector<std::wstring> picked;
    ModalScript script({up(dialog), click(IDC_PICKER_PICK), settle(),
                        [&] {
                          // Over the other window while picking.
                          return testsupport::sendInputs({testsupport::mouseAt(1000, 575, 0)});
                        },
                        settle(),
                        [&] {
                          // Both halves matter: the mode flag is set, and the mouse really is
                          // captured by the dialog's own window.
                          pickingSeen = dialog->picking() && GetCapture() == content_;
                          eyedropperShown = dialog->pickCursor() && GetCursor() == dialog->pickCursor();
                          arrowKept = cursorBits(arrow) == arrowBefore;
                          testsupport::saveScreenPicture(frame_, L"color_picker_picking");
                          // The click lands outside the dialog and reaches it through the capture
                          // alone.
                          return c.clickOther ? testsupport::clickAt(POINT{1000, 575}) : testsupport::pressKey(VK_ESCAPE);
                        },
                        settle(),
                        [&] {
                          picked = edits();
                          return testsupport::clickAt(testsupport::centreOf(item(IDOK)));
                        }});
    EXPECT_EQ(frame.DoModal(), c.result) << c.name;
    EXPECT_FALSE(script.timedOut()) << c.name;
    EXPECT_TRUE(pickingSeen) << c.name;
    EXPECT_TRUE(eyedropperShown) << c.name << ": the eyedropper while this dialog holds the capture";
    EXPECT_TRUE(arrowKept) << c.name << ": the system's arrow stays the arrow";
    EXPECT_FALSE(dialog->picking()) << c.name;
    EXPECT_NE(GetCapture(), content_) << c.name;
    EXPECT_EQ(cursorBits(arrow), arrowBefore) << c.name;
    if (c.clickOther) {
      // The target's components in decimal: 0x20 is 32, 0x60 is 96 and 0xA0 is 160.
      EXPECT_EQ(picked, (std::vector<std::wstring>{L"32", L"96", L"160"}));
      EXPECT_EQ(dialog->currentColour, target);
    } else {
      // The pointer was already over the other window, so this shows that a hovered colour is not
      // taken over without a click.
      EXPECT_EQ(dialog->currentColour, CReaderColorPicker::kInitialColour);
    }
  }
}

// Measures a sample of controls as fractions of the client area before and after a resize and
// expects the same fractions.
TEST_F(ColorPickerTest, TheControlsKeepTheirPlacesAsFractionsWhenTheDialogIsResized) {
  auto* dialog = new CReaderColorPicker(key_.c_str());
  platform_windows::CQuilloraDialog frame(dialog);
  const int ids[] = {IDC_PICKER_FIXED_FIRST, IDC_PICKER_USER_FIRST + 4, IDC_PICKER_PREVIEW, IDC_PICKER_BLUE, IDCANCEL};
  struct Place {
    double left, top, width, height;
  };
  // Maps the control into the content's client area and divides by its size, so places from
  // different dialog sizes can be compared.
  auto placeOf = [&](int id) {
    RECT client, r;
    GetClientRect(content_, &client);
    GetWindowRect(item(id), &r);
    MapWindowPoints(nullptr, content_, reinterpret_cast<POINT*>(&r), 2);
    return Place{double(r.left) / client.right, double(r.top) / client.bottom, double(r.right - r.left) / client.right,
                 double(r.bottom - r.top) / client.bottom};
  };
  std::vector<Place> before, after;
  RECT grown = {};
  ModalScript script({up(dialog),
                      [&] {
                        for (int id : ids) before.push_back(placeOf(id));
                        RECT client;
                        GetClientRect(content_, &client);
                        // Width grows by 2 and height by 3/2, so mixing up the two axes would
                        // show. WM_SIZE is handled before SetWindowPos returns, which lets the
                        // same step measure again.
                        SetWindowPos(content_, nullptr, 0, 0, client.right * 2, client.bottom * 3 / 2,
                                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
                        GetClientRect(content_, &grown);
                        for (int id : ids) after.push_back(placeOf(id));
                        return testsupport::pressKey(VK_ESCAPE);
                      }});
  EXPECT_EQ(frame.DoModal(), IDCANCEL);
  // Stops the test here if the script did not get as far as measuring, because the loop below
  // indexes both lists together.
  ASSERT_EQ(after.size(), before.size());
  // The tolerance divides by this width.
  ASSERT_GT(grown.right, 0);
  // Truncated to whole pixels: within a pixel of the fractions.
  const double dx = 1.0 / grown.right, dy = 1.0 / grown.bottom;
  for (size_t i = 0; i < before.size(); ++i) {
    // Allows two pixels of the grown client area: at 800 wide that is 2 / 800 = 0.0025.
    EXPECT_NEAR(after[i].left, before[i].left, 2 * dx) << ids[i];
    EXPECT_NEAR(after[i].top, before[i].top, 2 * dy) << ids[i];
    EXPECT_NEAR(after[i].width, before[i].width, 2 * dx) << ids[i];
    EXPECT_NEAR(after[i].height, before[i].height, 2 * dy) << ids[i];
  }
}

}  // namespace
}  // namespace reader
