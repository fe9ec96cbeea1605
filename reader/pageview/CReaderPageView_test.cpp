// The page view inside the real frame under Wine, with the real PDF engine opening PDFs
// the test writes: its touch set-up through substituted entry points, its rows from the
// engine's page sizes, the plain pages it paints, its back buffers and the end of its
// stroke workers.
#include "reader/pageview/CReaderPageView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/stroke/engine/StrokeTestSupport.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/bars/PageColor.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"

namespace reader {
namespace {

namespace fixtures = quillora::pdf::testsupport;
using quillora::JObject;
using quillora::stroke::Stroke;
using quillora::stroke::StrokeWorker;

// What the substituted touch entry points were asked, in order.
std::vector<std::string> touchCalls;
HWND touchWindow = nullptr;  // the window they must be asked about

// A call about another window gets a suffix, so the exact comparison of the log fails on it
// without a check of its own in each fake.
std::string forWindow(HWND hwnd, const std::string& call) { return hwnd == touchWindow ? call : call + " (other window)"; }
BOOL WINAPI fakeRegister(HWND hwnd, ULONG flags) {
  touchWindow = hwnd;  // the first call names the view
  touchCalls.push_back(forWindow(hwnd, "register " + std::to_string(flags)));
  return TRUE;
}
BOOL WINAPI fakeUnregister(HWND hwnd) {
  touchCalls.push_back(forWindow(hwnd, "unregister"));
  return TRUE;
}
// Logs the type, the size and the BOOL behind the pointer: "feedback 7 4 0" is type 7, four bytes,
// FALSE. The value is dereferenced, so it must point to a BOOL.
BOOL WINAPI fakeFeedback(HWND hwnd, FEEDBACK_TYPE type, DWORD, UINT32 size, const VOID* value) {
  touchCalls.push_back(forWindow(hwnd, "feedback " + std::to_string(type) + " " + std::to_string(size) + " " +
                                           std::to_string(*static_cast<const BOOL*>(value))));
  return TRUE;
}
// Logs the count, the three fields of the first GESTURECONFIG and the structure size. Just the
// first entry is read, so config must point to at least one.
BOOL WINAPI fakeGestures(HWND hwnd, DWORD, UINT count, PGESTURECONFIG config, UINT size) {
  touchCalls.push_back(forWindow(hwnd, "gestures " + std::to_string(count) + " " + std::to_string(config->dwID) + " " +
                                           std::to_string(config->dwWant) + " " + std::to_string(config->dwBlock) +
                                           " " + std::to_string(size)));
  return TRUE;
}

platform_windows::TouchEntryPoints fakeEntryPoints() {
  // Starts from a table resolved without modules and replaces the four calls that set up and end
  // the registration. The calls that read touch input are replaced in a second table further down.
  platform_windows::TouchEntryPoints points = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
  points.registerTouchWindow = fakeRegister;
  points.unregisterTouchWindow = fakeUnregister;
  points.setWindowFeedbackSetting = fakeFeedback;
  points.setGestureConfig = fakeGestures;
  return points;
}
// At namespace scope because setSystem keeps the pointer and not a copy: the table has to outlive
// every window made with it.
const platform_windows::TouchEntryPoints kFakeEntryPoints = fakeEntryPoints();

// GetVersion's form: the major version in the low byte, the minor in the next.
constexpr DWORD windowsVersion(DWORD major, DWORD minor) { return major | (minor << 8); }

std::wstring temporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  // GetTempPathW ends the path with a backslash, which writePdf relies on when it appends the file
  // name. If the call fails, the zeroed buffer gives an empty string.
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

// A PDF written by the test into the temporary folder; its Windows path.
std::wstring writePdf(const std::wstring& name, const std::string& bytes) {
  // The process id in the name keeps test processes that run at the same time from writing over
  // each other's files.
  const std::wstring path = temporaryFolder() + L"pageview " + std::to_wstring(GetCurrentProcessId()) + L" " + name;
  EXPECT_TRUE(fixtures::writeFileBytes(std::string(path.begin(), path.end()), bytes));
  return path;
}

// The pixel at (x, y) of a picture as 0xRRGGBB; a point outside it fails the test.
uint32_t pixelAt(const platform_windows::CVkBitmap& picture, int x, int y) {
  // The height is taken without its sign, because a bitmap's height can be negative to tell its
  // row order.
  if (x < 0 || y < 0 || x >= picture.width() || y >= std::abs(picture.height())) {
    ADD_FAILURE() << "(" << x << ", " << y << ") lies outside the picture";
    // The value has its top byte set, so it cannot equal an expected 0xRRGGBB colour by chance.
    return 0xFFFFFFFFu;
  }
  return platform_windows::testsupport::pixelAt(picture, x, y);
}

// A stroke that says whether its worker still runs it.
class ProbeStroke : public quillora::stroke::testsupport::RecordingStroke {
 public:
  using RecordingStroke::RecordingStroke;
  using Stroke::isBound;
};

// Gives each test a real frame over the real engine. The frame holds a pointer to documents_, so
// frame_ is declared last and would be destroyed first; TearDown resets it even earlier, while the
// application object and the prompts are still whole.
class CReaderPageViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test"; }

  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    app_.SetPrompts(&prompts_);
    // The touch log and its window are globals that outlive a test, so each test starts by
    // emptying them.
    touchCalls.clear();
    touchWindow = nullptr;
  }
  void TearDown() override {
    frame_.reset();
    MSG quit;
    // Takes a WM_QUIT left over from the frame's end out of the thread's queue. Left there, it
    // would reach the message pump of the next test.
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // The frame with the real engine's documents, its page view on the given system.
  void makeFrame(DWORD version = windowsVersion(6, 1)) {
    ReaderFrameParts parts;
    parts.documents = &documents_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    // The page view is a member of the frame and can be reached before any window exists. The
    // system has to be set here, since OnCreate reads it while LoadFrame makes the windows.
    view().setSystem(&kFakeEntryPoints, version);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
    // A fixed frame size gives the later tests a known amount of room, for example for three small
    // pages one above the other.
    frame_->SetWindowPos(nullptr, 40, 40, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    ::testsupport::pumpFor(50);
  }
  CReaderPageView& view() { return frame_->pageView(); }
  CRect viewClient() {
    CRect client;
    view().GetClientRect(&client);
    return client;
  }
  // The view's pixels as the screen shows them, saved under name.
  // Until every page in view is painted from its exact render, which the drawing worker
  // makes in its own time.
  bool exactRendersShown() {
    return ::testsupport::pumpUntil([&] {
      // Each round forces a paint, because the paint is what asks for renders and fills
      // visiblePages.
      view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
      const auto& pages = view().visiblePages();
      // The check for an empty list matters: all_of is true for no elements, and a view that has
      // not laid out any page would count as finished.
      return !pages.empty() &&
             std::all_of(pages.begin(), pages.end(), [](const auto& e) { return e.render && !e.approximate; });
    });
  }
  // Reads the screen and not the back buffers, so it also covers the last copy to the window. The
  // frame is therefore raised above other windows, painted at once and given time to reach the
  // display. The result is false when the capture or the saving of the PNG fails.
  bool pictureOfView(platform_windows::CVkBitmap& picture, const wchar_t* name) {
    frame_->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    frame_->SetForegroundWindow();
    frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    ::testsupport::pumpFor(300);
    CRect client = viewClient();
    // The capture takes screen coordinates; in the picture, (0, 0) is again the client's top left
    // corner, so layout rectangles can be used on it directly.
    view().ClientToScreen(&client);
    if (!platform_windows::testsupport::captureScreen(client, picture)) return false;
    return platform_windows::testsupport::savePng(picture, name);
  }

  CWinApp app_;
  ::testsupport::ScriptedPrompts prompts_;
  EngineDocumentSource documents_;
  std::unique_ptr<CReaderFrame> frame_;
};

// Compares the whole call log, order included. Below 6.2 the view registers, turns gestures off
// and carries the pen service's window property; from 6.2 on, six feedback settings are turned off
// between those two calls and the property is absent. 5.1 and 10.0 show that the choice is by
// range and not by the exact version.
TEST_F(CReaderPageViewTest, CreationRegistersForTouchAsTheWindowsVersionAllows) {
  const std::string gestures = "gestures 1 0 0 1 12";
  // One configuration with id 0, nothing wanted and 1 blocked, which in the Windows API blocks all
  // gestures. 12 is the size of its three DWORD fields.
  const std::vector<std::string> feedbackOff = {"register 3",      "feedback 1 4 0",  "feedback 7 4 0",
                                                "feedback 8 4 0",  "feedback 9 4 0",  "feedback 10 4 0",
                                                "feedback 11 4 0", "gestures 1 0 0 1 12"};
  const struct {
    DWORD version;
    std::vector<std::string> calls;
    ULONG_PTR property;  // the pen service's window property
  } cases[] = {
      {windowsVersion(6, 1), {"register 3", gestures}, 0x190019},
      {windowsVersion(5, 1), {"register 3", gestures}, 0x190019},
      {windowsVersion(6, 2), feedbackOff, 0},
      {windowsVersion(10, 0), feedbackOff, 0},
  };
  for (const auto& c : cases) {
    // Labels the failing case with its version: 0x0106 prints as "6.1".
    SCOPED_TRACE(std::to_string(c.version & 0xFF) + "." + std::to_string((c.version >> 8) & 0xFF));
    touchCalls.clear();
    makeFrame(c.version);
    EXPECT_EQ(touchWindow, view().GetSafeHwnd());
    EXPECT_EQ(touchCalls, c.calls);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(view().GetSafeHwnd(), L"MicrosoftTabletPenServiceProperty")),
              c.property);
    // Emptied again so that the log holds nothing but the calls of the destruction. touchWindow
    // keeps its value, so a plain "unregister" also proves that the same window was named.
    touchCalls.clear();
    frame_.reset();
    EXPECT_EQ(touchCalls, std::vector<std::string>{"unregister"}) << "the registration ends with the window";
  }
}

// Three pages as the engine reports them: letter, A4 landscape and a letter page turned
// by its own /Rotate 90, which the rows take as 792 x 612.
std::string threePages() {
  // The landscape page is the widest of the three at 842 points. It therefore decides the zoom at
  // fit width, and the letter page is left with ground at its sides.
  fixtures::PlainPage letter;
  fixtures::PlainPage landscape;
  landscape.media = {0, 0, 842, 595};
  fixtures::PlainPage turned;
  turned.rotate = 90;
  return fixtures::plain({letter, landscape, turned});
}

// Follows one file from the engine's page sizes through the rows to the pixels on the screen. The
// expected places come from the view's own layout functions, called with the same client rectangle
// as the paint, so the test does not depend on the exact window size.
TEST_F(CReaderPageViewTest, RowsComeFromTheEnginesPageSizesAndThePagesArePaintedWhereTheLayoutPutsThem) {
  makeFrame();
  EXPECT_EQ(view().strokeWorker(), nullptr) << "no workers without a document";
  ASSERT_EQ(frame_->OpenFile(writePdf(L"three.pdf", threePages()).c_str()), 1);
  ASSERT_EQ(view().pageCount(), 3);
  EXPECT_FLOAT_EQ(view().pageSizes[0].width, 612);
  EXPECT_FLOAT_EQ(view().pageSizes[1].width, 842);
  EXPECT_FLOAT_EQ(view().pageSizes[2].width, 792);
  EXPECT_FLOAT_EQ(view().pageSizes[2].height, 612);
  // A file never opened: single pages at fit width, gaps on, the first page current.
  EXPECT_EQ(view().currentLayout(), model::kSinglePage);
  ASSERT_EQ(view().rowCount(), 3);
  EXPECT_FLOAT_EQ(view().widestRow, 842);
  EXPECT_EQ(view().currentRow, 0);
  EXPECT_EQ(view().pageGap, 10);

  platform_windows::GdiplusSession gdiplus;
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(exactRendersShown());
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_fit_width.png"));
  const model::Rect client{0, 0, viewClient().Width(), viewClient().Height()};
  model::Point origin;
  // Returns the zoom and also fills origin, the point from which the page rectangles below are
  // computed.
  const float zoom = view().computeZoom(&client, &origin);
  model::Rect first;
  ASSERT_TRUE(view().singlePageRect(0, first, client, origin.x, origin.y, zoom));
  model::Rect second;
  // Just the width of this rectangle is used. Its y is given as 0 and the result is ignored,
  // because the page may lie below the window.
  view().singlePageRect(1, second, client, origin.x, 0, zoom);
  // With a gap of 10, a client 880 wide leaves 860 for the page of 842 points, a zoom of about
  // 1.02.
  EXPECT_EQ(second.width(), client.width() - 2 * view().pageGap) << "the widest page fills the width less the gaps";
  // The middle of the part of a page in view.
  const auto centre = [&](const model::Rect& r) {
    // The bottom is cut at the client's, as the captured picture has no pixels below it and
    // pixelAt would fail the test there.
    return model::Point{(r.left + r.right) / 2, (r.top + std::min(r.bottom, client.bottom)) / 2};
  };
  // The engine's render: a frame line and the page number on white.
  EXPECT_EQ(pixelAt(picture, first.left + first.width() / 4, centre(first).y), 0xFFFFFFu) << "the first page";
  // The edge line lies on the page's last column, right - 1, since right itself is already outside
  // the rectangle.
  EXPECT_EQ(pixelAt(picture, first.right - 1, centre(first).y), 0xCCCCCCu) << "its right edge";
  EXPECT_EQ(pixelAt(picture, first.left - 5, centre(first).y), 0xAAAAAAu) << "the ground beside the narrower page";
  // The document starts at rest: the first page one gap below the window's top.
  EXPECT_NEAR(first.top, view().pageGap, 1);
  EXPECT_EQ(pixelAt(picture, centre(first).x, first.top - 4), 0xAAAAAAu) << "the gap above the first page";
  // Four pixels above the top is ground and four below it is paper, which pins the painted edge to
  // the computed one.
  EXPECT_EQ(pixelAt(picture, first.left + first.width() / 2, first.top + 4), 0xFFFFFFu);
}

// Checks a stored view in both directions: the words are applied to the view, read back, and the
// pair is then looked for on the screen.
TEST_F(CReaderPageViewTest, AStoredViewOfTwoPagesFittedIsPaintedAsAPairCentred) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"pair.pdf", threePages()).c_str()), 1);
  // Fit page (zoom below 0) in the two-page layout, on the last page.
  const model::ReaderViewState stored{model::kDefaultFlags, model::kDefaultColourWord, model::kDefaultPageWord | 2u,
                                      0, 0, -1};
  // The stored page is index 2 and is returned as the page shown. With two pages to a row, pages 0
  // and 1 share row 0, and page 2 falls into row 1.
  EXPECT_EQ(view().showDocument(view().pageSizes, stored), 2);
  ASSERT_EQ(view().currentLayout(), model::kTwoPages);
  ASSERT_EQ(view().rowCount(), 2);
  EXPECT_EQ(view().currentRow, 1) << "page 2 stands alone in the second row";
  // getViewState completes the words it is given. Starting from zero shows just the bits that the
  // view itself puts in.
  model::ReaderViewState saved{0, 0, 0, 0, 0, 0};
  view().getViewState(saved);
  // The low 12 bits of the word carry the page index.
  EXPECT_EQ(saved.pageWord & 0xFFFu, 2u);
  EXPECT_EQ(saved.flags, 0x20000049u) << "fit width single, fit page two pages and carried into the free zoom, gaps on";

  // Back to the pair, which the paint centres in the window.
  view().setCurrentRow(0);
  platform_windows::GdiplusSession gdiplus;
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(exactRendersShown());
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_fit_page_pair.png"));
  const model::Rect client{0, 0, viewClient().Width(), viewClient().Height()};
  model::Point origin;
  const float zoom = view().computeZoom(&client, &origin);
  model::Rect left;
  model::Rect right;
  ASSERT_EQ(view().pagePairRects(0, left, right, client, origin.x, origin.y, zoom, view().rowList[0].height), 3);
  EXPECT_EQ(left.right, right.left) << "side by side";
  // One pixel of difference is allowed because an odd remainder cannot be halved: 101 spare pixels
  // split into 50 and 51.
  EXPECT_LE(std::abs((left.left - client.left) - (client.right - right.right)), 1) << "centred";
  EXPECT_EQ(pixelAt(picture, left.left + left.width() / 4, (left.top + left.bottom) / 2), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(picture, right.left + right.width() / 4, (right.top + right.bottom) / 2), 0xFFFFFFu);
  // A dark pixel here cannot come from the white sheet that stands in for a missing render, so the
  // engine's own drawing must be on the screen.
  EXPECT_LT(pixelAt(picture, (right.left + right.right) / 2, (right.top + right.bottom) / 2) & 0xFF, 0x80u)
      << "the engine's render: the page number at the centre";
  EXPECT_EQ(pixelAt(picture, left.left - 4, (left.top + left.bottom) / 2), 0xAAAAAAu);
  // The row is as tall as the letter page, 792 points against 595. That leaves about 98 points
  // above the landscape page, so the pixel just over it is ground although it lies inside the row.
  EXPECT_EQ(pixelAt(picture, (right.left + right.right) / 2, right.top - 4), 0xAAAAAAu)
      << "the landscape page is centred in the row's height";
}

// Broken and malicious files: what opens is laid out and painted (a page without area as
// ground alone), what does not leaves the document before it on view.
TEST_F(CReaderPageViewTest, HostileFilesAreShownOrRefusedWithoutHarmToTheView) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"before.pdf", threePages()).c_str()), 1);
  // Gives every fixture a file name of its own, so no file is written over while an earlier one
  // may still be open.
  int index = 0;
  for (const fixtures::HostileFixture& fixture : fixtures::hostileSet()) {
    SCOPED_TRACE(fixture.name);
    const std::wstring name = L"hostile " + std::to_wstring(index++) + L".pdf";
    const int32_t pagesBefore = view().pageCount();
    const int opened = frame_->OpenFile(writePdf(name, fixture.bytes).c_str());
    // Either outcome is accepted for a fixture; what is checked is that the view agrees with it.
    if (opened) {
      EXPECT_EQ(static_cast<size_t>(view().pageCount()), frame_->pageSizes().size());
      EXPECT_GE(view().currentRow, 0);
      // With no rows the current row is still 0, so the bound is at least 1.
      EXPECT_LT(view().currentRow, std::max(view().rowCount(), 1));
    } else {
      EXPECT_EQ(view().pageCount(), pagesBefore) << "a failed open keeps the document shown";
    }
    // The forced paint takes the new page sizes through layout and drawing before the next file is
    // opened.
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(IsWindow(view().GetSafeHwnd()));
  }
}

// Covers the three paths of OnSize: a real size remakes both buffers, an empty one returns before
// they are touched, and the smallest possible client still gets buffers of its size.
TEST_F(CReaderPageViewTest, SizingRemakesTheBackBuffersAndMinimisingKeepsThem) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"sizes.pdf", threePages()).c_str()), 1);
  const auto bufferSize = [](const platform_windows::CVkBitmap& b) { return CSize(b.width(), std::abs(b.height())); };
  CRect client = viewClient();
  ASSERT_GT(client.Width(), 0);
  EXPECT_EQ(bufferSize(view().pageBuffer()), client.Size());
  EXPECT_EQ(bufferSize(view().screenBuffer()), client.Size());
  EXPECT_EQ(view().pageBuffer().bitsPerPixel(), 32);
  // The addresses serve as the identity of the buffers and are not read through. They are compared
  // once, after the empty size, and the real resize that follows makes them stale.
  const uint8_t* pageBits = view().pageBuffer().bits();
  const uint8_t* screenBits = view().screenBuffer().bits();

  // Sent to the view directly, so the frame itself is not minimised and the client keeps its real
  // size for the comparison.
  view().SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(view().pageBuffer().bits(), pageBits) << "0 x 0 keeps the buffers";
  EXPECT_EQ(view().screenBuffer().bits(), screenBits);
  EXPECT_EQ(bufferSize(view().pageBuffer()), client.Size());

  frame_->SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::testsupport::pumpFor(50);
  const CRect smaller = viewClient();
  // Makes sure that the resize reached the view; with an unchanged client the next two checks
  // would prove nothing.
  ASSERT_NE(smaller.Size(), client.Size());
  EXPECT_EQ(bufferSize(view().pageBuffer()), smaller.Size());
  EXPECT_EQ(bufferSize(view().screenBuffer()), smaller.Size());

  // A client of one pixel still lays out and paints.
  view().SetWindowPos(nullptr, 0, 0, 3, 3, SWP_NOZORDER | SWP_NOACTIVATE);
  // The view has a border one pixel wide, so a window of 3 x 3 leaves a client of 1 x 1.
  ASSERT_EQ(viewClient().Size(), CSize(1, 1));
  view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(bufferSize(view().pageBuffer()), CSize(1, 1));
  EXPECT_TRUE(IsWindow(view().GetSafeHwnd()));
}

// A bound stroke and its worker hold each other, so letting the worker go is not enough to end its
// thread. The test keeps such a stroke across the window's destruction and follows the reference
// counts and the trace lines to see that the cycle is cut.
TEST_F(CReaderPageViewTest, DestructionFreesTheThreeWorkersAndUnbindsTheirStrokeFirst) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"workers.pdf", threePages()).c_str()), 1);
  // The workers are made by a message that the view posts to itself, so messages have to be pumped
  // before they exist.
  ASSERT_TRUE(::testsupport::pumpUntil([&] { return view().strokeWorker() != nullptr; })) << "after the first paint";
  // A plain pointer that is still used after the view has let the worker go. It stays valid until
  // the stroke is released, because the stroke holds the worker.
  StrokeWorker* pen = view().strokeWorker();
  ASSERT_NE(pen, nullptr);
  ASSERT_NE(view().eraserWorker(), nullptr);
  ASSERT_NE(view().selectWorker(), nullptr);
  EXPECT_EQ(pen->id(), 1);
  EXPECT_EQ(view().eraserWorker()->id(), 10);
  EXPECT_EQ(view().selectWorker()->id(), 20);

  // A stroke of the pen worker in progress: it holds the worker, the worker holds it.
  JObject::Ptr<ProbeStroke> stroke = Stroke::make<ProbeStroke>(pen, 64, 64, static_cast<int16_t>(-1));
  ASSERT_TRUE(stroke->isBound());
  std::vector<HWND> cancelled;
  // Takes the place of the frame's function and records which window's renders are dropped.
  view().cancelRenders = [&](HWND hwnd) { cancelled.push_back(hwnd); };
  // Read now, because the view has no handle left to compare with after the destruction.
  const HWND viewWindow = view().GetSafeHwnd();

  quillora::stroke::testsupport::TraceLog traces;
  // Destroys the window and not the frame object, so the view's members can still be asked
  // afterwards.
  frame_->DestroyWindow();
  std::vector<std::string> frees;
  int workersEnded = 0;
  for (const std::string& line : traces.take()) {
    // Cuts off the six characters "I QX: ", which leaves "Free m_StrokeWorker" and the like.
    if (line.rfind("I QX: Free ", 0) == 0) frees.push_back(line.substr(6));
    if (line.find("~StrokeWorker") != std::string::npos) ++workersEnded;
  }
  EXPECT_EQ(frees, (std::vector<std::string>{"Free m_StrokeWorker", "Free m_EraserWorker", "Free m_SelectWorker"}));
  // Three workers are let go but just two end here, since the test's stroke still holds the pen
  // worker.
  EXPECT_EQ(workersEnded, 2) << "the eraser and select workers end with the view";
  EXPECT_EQ(view().strokeWorker(), nullptr);
  EXPECT_FALSE(stroke->isBound()) << "unbound before the worker was let go";
  EXPECT_EQ(JObject::refCount(stroke.get()), 1) << "the worker no longer holds the stroke";
  // One reference each way is the expected end state: the test holds the stroke, the stroke holds
  // the worker, and nothing points back.
  EXPECT_EQ(JObject::refCount(pen), 1) << "only the stroke holds its worker";
  EXPECT_EQ(cancelled, std::vector<HWND>{viewWindow}) << "the view's renders are dropped";

  // The stroke's last reference goes, and with it the last hold on the pen worker, whose end must
  // then show in the trace.
  stroke = nullptr;
  int laterEnded = 0;
  for (const std::string& line : traces.take()) laterEnded += line.find("~StrokeWorker") != std::string::npos;
  EXPECT_EQ(laterEnded, 1) << "the pen worker ends with its last stroke";
}


// The real engine behind the real cache: after a zoom the pages end with exact renders
// of the new zoom, unstretched.
TEST_F(CReaderPageViewTest, AfterAZoomTheEnginesExactRendersReplaceTheStretchedOnes) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"zoom.pdf", threePages()).c_str()), 1);
  platform_windows::GdiplusSession gdiplus;
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_before_zoom.png"));
  CRect window;
  view().GetWindowRect(&window);
  // Two notches of the wheel with Ctrl held. The high word carries the delta and the low word the
  // keys, and the position is in screen coordinates, hence the window's corner.
  view().SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 240), MAKELPARAM(window.left + 100, window.top + 100));
  const float zoom = view().computeZoom(nullptr, nullptr);
  // Paints once at the new zoom, which asks for the new renders. From then on the predicate just
  // looks, and relies on the cache invalidating the window when a render lands.
  view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  const auto allExact = [&] {
    if (view().visiblePages().empty()) return false;
    for (const auto& e : view().visiblePages()) {
      // The zoom is compared for exact equality on purpose: a render made for nearly this zoom is
      // still a stretched one.
      if (!e.render || e.approximate || e.render->scale != zoom) return false;
    }
    return true;
  };
  ASSERT_TRUE(::testsupport::pumpUntil(allExact)) << "the worker draws the new zoom";
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_zoomed.png"));
  // The first page's corner square (red) at its place for the new zoom.
  const CReaderPageView::PageInfo& first = view().visiblePages()[0].info;
  ASSERT_EQ(first.page, 0);
  // The square is looked for 30 points in from the page's corner on both axes; at zoom 2 that is
  // 60 pixels.
  const model::Point square{first.rect.left + static_cast<int>(30 * zoom), first.rect.top + static_cast<int>(30 * zoom)};
  // The zoom keeps the point under the pointer in place, which can push the page's top above the
  // window. The colour can be checked just when the square is still in view.
  if (square.y >= 0) {
    const uint32_t pixel = pixelAt(picture, square.x, square.y);
    // Loose bounds on red and blue, so that smoothing in the render does not matter.
    EXPECT_GT((pixel >> 16) & 0xFF, 0xA0u) << std::hex << pixel;
    EXPECT_LT(pixel & 0xFF, 0x60u) << std::hex << pixel;
  }
}

// A render of the stub cache: a picture of the asked size in one colour.
CReaderPageView::RenderPtr solidRender(int32_t w, int32_t h, float page, int32_t x, int32_t y, float zoom,
                                       int32_t rotation, uint32_t rgb) {
  CReaderPageView::RenderPtr r = platform_windows::wDC::create(w, h, page, x, y, zoom, rotation, 0, 0);
  // Without a bitmap there is nothing to fill, and null is the cache's own answer for a render
  // that is not ready.
  if (!r->createBitmap()) return nullptr;
  // The factors are widened before the multiplication, so the pixel count is not computed in
  // 32-bit int.
  std::fill(r->bits(), r->bits() + static_cast<size_t>(w) * static_cast<size_t>(h), rgb);
  return r;
}

// Three letter pages small enough to stand in the window together, painted from a stub
// cache: page 0 exact (blue), page 1 only at half the zoom (green, stretched), page 2
// nothing yet.
class PageViewStubCacheTest : public CReaderPageViewTest {
 protected:
  void SetUp() override {
    CReaderPageViewTest::SetUp();
    makeFrame();
    ASSERT_EQ(frame_->OpenFile(writePdf(L"stub.pdf", threePages()).c_str()), 1);
    // Replaces the frame's cache after the file is open, so the colours on the screen depend on
    // the page number alone and not on the engine's timing.
    view().requestRender = [this](int32_t w, int32_t h, float page, int32_t x, int32_t y, float zoom,
                                  int32_t rotation, HWND) -> CReaderPageView::RenderPtr {
      ++requests;
      if (page == 0) return solidRender(w, h, page, x, y, zoom, rotation, 0x0000FF);
      if (page == 1) {
        // Size, origin and zoom are halved together, as an older render of the same area would be.
        // A request of 122 x 158 at zoom 0.2 is answered with 61 x 79 at 0.1.
        CReaderPageView::RenderPtr old = solidRender(w / 2, h / 2, page, x / 2, y / 2, zoom / 2, rotation, 0x00FF00);
        // Marks the render as one of another zoom, which the view has to stretch.
        if (old) old->ownerFlag = 1;
        return old;
      }
      return nullptr;
    };
    view().releaseUnusedRenders = [](HWND) {};
    // Three equal pages take the place of the opened file's sizes, so one check fits them all.
    view().showPages(std::vector<model::PageSize>(3, model::PageSize{612, 792}));
    // At 0.2 a page of 792 points is about 158 pixels high. Three of them with their gaps need a
    // little over 500, which the frame of 700 can show together.
    view().setZoom(0.2f);
    view().buildRows();
  }
  // The rectangles of the three pages as the last paint placed them.
  std::vector<model::Rect> pageRects() {
    std::vector<model::Rect> rects(3);
    // The page value is a float and is cast to serve as an index. A page that was not in view
    // keeps an empty rectangle, which the tests can detect.
    for (const auto& e : view().visiblePages()) rects[static_cast<size_t>(e.info.page)] = e.info.rect;
    return rects;
  }
  // A third of the way in is clear of the edge lines on every side.
  static model::Point inside(const model::Rect& r) { return {r.left + r.width() / 3, r.top + r.height() / 3}; }
  int requests = 0;
};

TEST_F(PageViewStubCacheTest, ExactRendersUnstretchedOlderZoomStretchedMissingOnesWhite) {
  platform_windows::GdiplusSession gdiplus;
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_stub_cache.png"));
  // Read after the picture was taken, because the paint is what fills visiblePages.
  const std::vector<model::Rect> rects = pageRects();
  ASSERT_EQ(view().visiblePages().size(), 3u);
  EXPECT_GT(requests, 0);
  for (int page = 0; page < 3; ++page) {
    SCOPED_TRACE(page);
    const model::Rect& r = rects[static_cast<size_t>(page)];
    ASSERT_FALSE(r.empty());
    const uint32_t expected[] = {0x0000FF, 0x00FF00, 0xFFFFFF};
    EXPECT_EQ(pixelAt(picture, inside(r).x, inside(r).y), expected[page]);
    // Beside the lower left corner and just inside the bottom edge line. For page 1 this shows
    // that the half-sized render is stretched over the whole sheet and not drawn at its own size.
    EXPECT_EQ(pixelAt(picture, r.left + 1, r.bottom - 2), expected[page]) << "the render covers the whole page";
    EXPECT_EQ(pixelAt(picture, r.right - 1, inside(r).y), 0xCCCCCCu) << "right edge line";
    EXPECT_EQ(pixelAt(picture, inside(r).x, r.bottom - 1), 0xCCCCCCu) << "bottom edge line";
    EXPECT_EQ(pixelAt(picture, r.left - 3, inside(r).y), 0xAAAAAAu) << "the ground";
  }
  for (const auto& e : view().visiblePages()) {
    if (e.info.page == 0) {
      EXPECT_FALSE(e.approximate) << "the exact render";
    }
  }

  // The cache loses everything: each page keeps what the last paint showed, stretched.
  view().requestRender = [](int32_t, int32_t, float, int32_t, int32_t, float, int32_t, HWND) {
    return CReaderPageView::RenderPtr();
  };
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_stub_cache_kept.png"));
  EXPECT_EQ(pixelAt(picture, inside(rects[0]).x, inside(rects[0]).y), 0x0000FFu);
  EXPECT_EQ(pixelAt(picture, inside(rects[1]).x, inside(rects[1]).y), 0x00FF00u);
  for (const auto& e : view().visiblePages()) {
    // Page 2 never had a render, so it has none to hand on and is passed over.
    if (e.render) {
      EXPECT_TRUE(e.approximate) << "handed over: shown as a stand-in";
    }
  }
}

TEST_F(PageViewStubCacheTest, DisplayOptionsTurnPaperBlackAndInvertTheInk) {
  struct Case {
    const wchar_t* picture;
    int32_t invertColor;
    uint32_t exact;  // page 0's blue
    uint32_t paper;  // page 2's placeholder
  };
  // The brightness row takes its blue from invertPageColor. The colour row is the plain
  // complement: 0xFFFFFF less 0x0000FF is 0xFFFF00. White paper turns black in both.
  const Case kCases[] = {
      {L"reader_pageview_inverted_brightness.png", 0, invertPageColor(0x0000FF, false), 0x000000},
      {L"reader_pageview_inverted_colours.png", 1, 0xFFFF00, 0x000000},
  };
  platform_windows::GdiplusSession gdiplus;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.invertColor);
    view().invertBrightness = 1;
    // Brightness inversion is on in both cases; just the colour flag differs between them.
    view().invertColor = c.invertColor;
    view().backgroundColor = 0xFFFFFF;
    platform_windows::CVkBitmap picture;
    ASSERT_TRUE(pictureOfView(picture, c.picture));
    const std::vector<model::Rect> rects = pageRects();
    EXPECT_EQ(pixelAt(picture, inside(rects[2]).x, inside(rects[2]).y), c.paper) << "paper";
    EXPECT_EQ(pixelAt(picture, inside(rects[0]).x, inside(rects[0]).y), c.exact) << "ink";
    EXPECT_NE(pixelAt(picture, rects[0].left - 3, inside(rects[0]).y), 0xAAAAAAu) << "the ground is tinted too";
  }
}

// The clock stands still between the steps, so the paints and waits inside pictureOfView do not
// move the fade on. Each picture shows exactly the tick that was set for it.
TEST_F(PageViewStubCacheTest, ScrollIndicatorFadesAtInjectedTicksAndKeepsTheRedrawTimerArmed) {
  uint32_t now = 100000;
  view().clock = [&now] { return now; };
  view().setZoom(1.0f);  // a free zoom taller than the window: the thumb is shorter than the track
  view().buildRows();
  view().selectRow(1);  // at rest: no pull-back shows the indicator on its own
  view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::testsupport::pumpFor(100);
  // Clears any indicator that the set-up left running, so the next call starts a fresh one at tick
  // 100000.
  view().vIndicatorStart = view().vIndicatorEnd = 0;
  view().showVerticalIndicator();  // from 100000 to 101000
  const HWND hwnd = view().GetSafeHwnd();
  const CRect client = viewClient();
  // Along the vertical track, where the thumb lies.
  const auto thumbPixel = [&](platform_windows::CVkBitmap& picture) {
    // The thumb is computed anew for each picture and probed at its middle, six pixels in from the
    // right side of the client.
    const model::PageMotion::Thumb t =
        view().verticalThumb(model::Rect{0, 0, client.Width(), client.Height()}, view().computeZoom(nullptr, nullptr));
    return pixelAt(picture, client.Width() - 6, static_cast<int>((t.from + t.to) / 2));
  };
  platform_windows::GdiplusSession gdiplus;
  struct Step {
    uint32_t at;
    bool shown;
  };
  uint32_t faint = 0;
  uint32_t full = 0;
  // One step 100 ticks in, while it fades in, one halfway at full strength, and one a tick past
  // the end at 101000.
  for (const Step& step : {Step{100100, true}, Step{100500, true}, Step{101001, false}}) {
    SCOPED_TRACE(step.at);
    now = step.at;
    platform_windows::CVkBitmap picture;
    ASSERT_TRUE(pictureOfView(picture, step.at == 100500 ? L"reader_pageview_indicator.png" : L"reader_pageview_indicator_step.png"));
    const uint32_t pixel = thumbPixel(picture);
    if (step.at == 100100) faint = pixel;
    if (step.at == 100500) full = pixel;
    if (step.shown) {
      EXPECT_NE(view().vIndicatorStart, 0u);
    } else {
      // The paint itself sets the start back to 0 once the end has passed; 0 stands for no
      // indicator.
      EXPECT_EQ(view().vIndicatorStart, 0u) << "gone at its end tick";
    }
  }
  EXPECT_EQ(full, 0x505050u) << "full alpha: the indicator's colour over the page or ground";
  // The indicator is dark, so a larger value means that more of what lies under it shows through.
  EXPECT_GT(faint & 0xFF, full & 0xFF) << "fading in: lighter";
  // While an indicator shows each paint arms the one-shot timer.
  now = 100600;
  view().showVerticalIndicator();
  view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  // KillTimer succeeds just for a timer that exists. No messages are pumped after the paint, so a
  // one-shot timer cannot have fired and gone in between.
  EXPECT_TRUE(KillTimer(hwnd, CReaderPageView::kRedrawTimer)) << "timer 3412 armed";
}

// The view does not erase its background and has no rows to paint, so what was drawn on it by hand
// must survive a forced repaint.
TEST_F(CReaderPageViewTest, WithoutADocumentThePaintLeavesTheWindowAlone) {
  makeFrame();
  platform_windows::GdiplusSession gdiplus;
  const HWND hwnd = view().GetSafeHwnd();
  // The start page hides the view; shown by hand in its place it has no rows to paint.
  frame_->fileView().ShowWindow(SW_HIDE);
  SetWindowPos(hwnd, HWND_TOP, 0, 0, 400, 300, SWP_SHOWWINDOW);
  ::testsupport::pumpFor(50);
  // Guards the premise of the test: with a document open, the paint would rightly cover the red.
  ASSERT_FALSE(view().hasDocument());
  HDC dc = GetDC(hwnd);
  const RECT whole{0, 0, viewClient().Width(), viewClient().Height()};
  // COLORREF keeps red in the low byte, while the captured pixels are read as 0xRRGGBB, so this
  // brush is expected as 0xFF0000.
  HBRUSH red = CreateSolidBrush(RGB(0xFF, 0, 0));
  FillRect(dc, &whole, red);
  DeleteObject(red);
  ReleaseDC(hwnd, dc);
  ::testsupport::pumpFor(100);
  CRect client = viewClient();
  view().ClientToScreen(&client);
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(platform_windows::testsupport::captureScreen(client, picture));
  // Proves that the red reached the screen before the repaint; otherwise the last check could not
  // tell anything.
  ASSERT_EQ(pixelAt(picture, client.Width() / 2, client.Height() / 2), 0xFF0000u) << "the red drawn before";
  view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  ::testsupport::pumpFor(100);
  ASSERT_TRUE(platform_windows::testsupport::captureScreen(client, picture));
  EXPECT_EQ(pixelAt(picture, client.Width() / 2, client.Height() / 2), 0xFF0000u);
}

// The substituted touch input: the contacts the next WM_TOUCH reads.
std::vector<TOUCHINPUT> touchInputs;
// What the view asked for, kept so that a test can see how the count in the message was limited.
UINT touchCountAsked = 0;
bool touchFails = false;
int touchClosed = 0;
BOOL WINAPI fakeTouchInfo(HTOUCHINPUT, UINT count, PTOUCHINPUT inputs, int size) {
  touchCountAsked = count;
  if (touchFails || size != sizeof(TOUCHINPUT)) return FALSE;
  // A message may claim more contacts than the test supplied. The rest are filled with zeroed
  // entries, which carry no down, move or up flag.
  for (UINT i = 0; i < count; ++i) inputs[i] = i < touchInputs.size() ? touchInputs[i] : TOUCHINPUT{};
  return TRUE;
}
BOOL WINAPI fakeCloseTouch(HTOUCHINPUT) {
  // Counts the closed handles, to be compared with the number of messages that were read
  // successfully.
  ++touchClosed;
  return TRUE;
}
platform_windows::TouchEntryPoints touchEntryPointsWithInput() {
  platform_windows::TouchEntryPoints points = fakeEntryPoints();
  points.getTouchInputInfo = fakeTouchInfo;
  points.closeTouchInputHandle = fakeCloseTouch;
  return points;
}
const platform_windows::TouchEntryPoints kTouchEntryPoints = touchEntryPointsWithInput();

// Repeats the base fixture's frame set-up, because makeFrame installs the table without touch
// input and the system cannot be exchanged once the window is made.
class PageViewInputTest : public CReaderPageViewTest {
 protected:
  void SetUp() override {
    CReaderPageViewTest::SetUp();
    touchInputs.clear();
    touchFails = false;
    touchClosed = 0;
    ReaderFrameParts parts;
    parts.documents = &documents_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    view().setSystem(&kTouchEntryPoints, windowsVersion(6, 1));
    ASSERT_TRUE(frame_->LoadFrame());
    frame_->SetWindowPos(nullptr, 40, 40, 900, 700, SWP_NOZORDER | SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    ::testsupport::pumpFor(50);
    ASSERT_EQ(frame_->OpenFile(writePdf(L"twenty.pdf", fixtures::plain(std::vector<fixtures::PlainPage>(20))).c_str()), 1);
    // Row 10 of 20 leaves room both ways, so no move in these tests runs into an end of the
    // document.
    view().selectRow(10);
    // Time advances just when a test changes now, which makes the speed of a drag exact.
    view().clock = [this] { return now; };
  }
  // One WM_TOUCH with the given contacts (screen positions in pixels).
  void touch(std::vector<std::pair<DWORD, DWORD>> contacts, int32_t x, int32_t y, UINT count = 0) {
    CRect window;
    view().GetWindowRect(&window);
    touchInputs.clear();
    for (const auto& [id, flags] : contacts) {
      TOUCHINPUT in{};
      in.dwID = id;
      in.dwFlags = flags;
      // TOUCHINPUT gives screen positions in hundredths of a pixel. The id spreads the contacts
      // apart: 0x101 is 257, its remainder by 7 is 5, and so it lies 200 pixels to the right of x.
      in.x = (window.left + x + static_cast<LONG>(id % 7) * 40) * 100;
      in.y = (window.top + y) * 100;
      touchInputs.push_back(in);
    }
    // count, when not 0, takes the place of the true number of contacts, which lets a test send a
    // message that claims too many. The handle is a dummy that the fakes do not look at.
    view().SendMessage(WM_TOUCH, count ? count : static_cast<WPARAM>(contacts.size()), 0x1234);
  }
  // Where the document stands: the top of the current row plus the anchor, in page units.
  float position() { return view().rowList[static_cast<size_t>(view().currentRow)].top + view().anchorY; }
  uint32_t now = 50000;
};

TEST_F(PageViewInputTest, OneFingerPansThroughTheSubstitutedTouchInput) {
  const float before = position();
  touch({{0x101, TOUCHEVENTF_DOWN}}, 300, 400);
  for (int i = 1; i <= 4; ++i) {
    // 16 ticks for every 40 pixels: steady movement up to the release, which is what turns it into
    // a fling.
    now += 16;
    touch({{0x101, TOUCHEVENTF_MOVE}}, 300, 400 - 40 * i);
  }
  EXPECT_EQ(GetCapture(), view().GetSafeHwnd()) << "a touch navigation holds the capture";
  // The finger travels 160 pixels in all, but just more than 100 are asked for, so the exact share
  // that becomes movement is left open.
  EXPECT_GT(position(), before + 100 / view().computeZoom(nullptr, nullptr)) << "dragged up: the document moves on";
  touch({{0x101, TOUCHEVENTF_UP}}, 300, 240);
  EXPECT_NE(GetCapture(), view().GetSafeHwnd());
  EXPECT_EQ(view().motionState, model::PageMotion::kAnimating) << "released moving: a fling";
  // One down, four moves and one up: each message that was read has its handle closed once.
  EXPECT_EQ(touchClosed, 6);
}

TEST_F(PageViewInputTest, BadTouchMessagesAreReadWithinBoundsOrDropped) {
  const float before = position();
  // No contacts are supplied, so the 256 entries that are read are all zeroed and must not start
  // anything.
  touch({}, 0, 0, 300);
  EXPECT_EQ(touchCountAsked, 256u) << "at most 256 contacts read";
  touch({}, 0, 0, 0);
  EXPECT_EQ(touchCountAsked, 0u);
  touchFails = true;
  // Reset because the two messages before were read and closed; the next two must not add to it.
  touchClosed = 0;
  touch({{1, TOUCHEVENTF_DOWN}}, 300, 300);
  touch({{1, TOUCHEVENTF_MOVE}}, 300, 100);
  EXPECT_EQ(touchClosed, 0) << "a failed read drops the message";
  EXPECT_TRUE(view().touchPoints.empty());
  touchFails = false;
  // Ids that agree in their low 8 bits are two contacts here.
  touch({{0x1101, TOUCHEVENTF_DOWN}, {0x2101, TOUCHEVENTF_DOWN}}, 300, 300);
  // Both ids end in 0x01, so a table keyed by the low byte would have merged them. Their
  // remainders by 7 are 6 and 0, which puts the contacts 240 pixels apart.
  EXPECT_EQ(view().touchPoints.size(), 2u);
  touch({{0x1101, TOUCHEVENTF_UP}, {0x2101, TOUCHEVENTF_UP}}, 300, 300);
  EXPECT_TRUE(view().touchPoints.empty());
  // Holds over the whole test: neither the padded, the failed nor the stationary contacts moved
  // the document.
  EXPECT_FLOAT_EQ(position(), before);
}

TEST_F(PageViewInputTest, WheelScrollsCtrlWheelZoomsAboutThePointerAndHugeDeltasStayBounded) {
  const HWND hwnd = view().GetSafeHwnd();
  CRect window;
  view().GetWindowRect(&window);
  const LPARAM at = MAKELPARAM(window.left + 200, window.top + 150);
  const float zoom = view().computeZoom(nullptr, nullptr);
  const float before = position();
  // The cast to WORD keeps the bits of a negative delta: -360 travels as 0xFE98 and is read back
  // as a signed short.
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-360)), at);
  EXPECT_NEAR((position() - before) * zoom, 100, 1) << "three notches move as one step";
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL | MK_SHIFT, static_cast<WORD>(-120)), at);
  EXPECT_EQ(view().zoom, 0) << "Ctrl+Shift scrolls";
  // Notes which point of which row is under the pointer before the zoom, so that its place can be
  // computed again after it.
  const model::RowPoint under = view().clientToRowPoint(nullptr, model::Point{200, 150});
  SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, 120), at);
  // At fit width the stored zoom is 0, so the comparison is with the computed one. The stored
  // value leaves out the DPI scale, which is multiplied in here.
  EXPECT_NEAR(view().zoom * view().scale, zoom * 1.1f, 1e-3);
  const model::Point landed = view().rowPointToClient(nullptr, under.row, under.x, under.y);
  // The tolerance also takes in the view's border: the wheel position counts from the window's
  // corner, one pixel outside the client.
  EXPECT_NEAR(landed.y, 150, 1) << "the point under the pointer stays";
  // Close to the ends of what the delta's 16 bits can hold. Each value zooms first and then
  // scrolls, so the scrolling also runs at the extreme zooms.
  for (short delta : {short{32767}, short{-32767}}) {
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(MK_CONTROL, static_cast<WORD>(delta)), at);
    EXPECT_GT(view().zoom, 0);
    EXPECT_LE(view().zoom, 10000);
    // The widest row keeps at least 80 units of width. For a letter page of 612 points that is a
    // zoom of about 0.131; the small allowance is for float rounding.
    EXPECT_GE(view().zoom * view().widestRow, 80 - 1e-3);
    SendMessageW(hwnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(delta)), at);
    EXPECT_TRUE(std::isfinite(view().anchorY));
  }
}

TEST_F(PageViewInputTest, MouseDragsAndDoubleClicksButIgnoresTouchMadeMouseMessages) {
  const HWND hwnd = view().GetSafeHwnd();
  const float before = position();
  // Messages Windows makes from touch carry its signature: ignored.
  SetMessageExtraInfo(static_cast<LPARAM>(0xFF515780 | 0x7F));
  // A press and a move with the touch signature set: neither may take the capture or drag, since
  // the same contact already arrives through WM_TOUCH.
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 400));
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 100));
  EXPECT_NE(GetCapture(), hwnd);
  EXPECT_FLOAT_EQ(position(), before);
  // The extra information stays set for the thread, so it is cleared to make the next messages
  // count as real mouse input.
  SetMessageExtraInfo(0);
  SendMessageW(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(300, 400));
  EXPECT_EQ(GetCapture(), hwnd);
  now += 20;
  SendMessageW(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(300, 300));
  // The position is in page units; multiplied by the zoom, the drag from 400 to 300 is 100 pixels.
  EXPECT_NEAR((position() - before) * view().computeZoom(nullptr, nullptr), 100, 1);
  SendMessageW(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(300, 300));
  EXPECT_NE(GetCapture(), hwnd);

  SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 200));
  // Fit page is stored as a negative zoom and fit width as 0, so two double-clicks lead back to
  // the start.
  EXPECT_LT(view().zoom, 0) << "fit width to fit page";
  SendMessageW(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 200));
  EXPECT_EQ(view().zoom, 0) << "and back";
}


TEST_F(PageViewInputTest, FirstPageNumberAndBackgroundCommandsTakeTheDialogsAnswers) {
  struct Case {
    const char* what;
    UINT command;
    bool ok;
    int32_t invertBrightness;
    int32_t firstPageNumber;
    int32_t backgroundColor;
  };
  // The fakes write their answer even when the case is cancelled, so those rows prove that the
  // returned bool decides and not the value. RGB(0x33, 0x66, 0x99) has red in its low byte, while
  // the view keeps 0x336699 with red first.
  const Case kCases[] = {
      {"number, OK", CReaderPageView::kFirstPageNumberCommand, true, 0, 7, 0xFFFFFF},
      {"number, cancelled", CReaderPageView::kFirstPageNumberCommand, false, 0, 1, 0xFFFFFF},
      {"colour, OK: red first", CReaderPageView::kBackgroundColorCommand, true, 0, 1, 0x336699},
      {"colour, cancelled", CReaderPageView::kBackgroundColorCommand, false, 0, 1, 0xFFFFFF},
      {"colour while inverted: stored so the display shows it", CReaderPageView::kBackgroundColorCommand, true, 1, 1,
       static_cast<int32_t>(invertPageColor(0x336699, false))},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.what);
    // Every case starts from the same values, so a result of the previous one cannot pass for its
    // own.
    view().firstPageNumber = 1;
    view().backgroundColor = 0xFFFFFF;
    view().invertBrightness = c.invertBrightness;
    // A page number that the dialog would not be given, so an unasked dialog shows up in the check
    // below.
    int asked = -1;
    view().askFirstPageNumber = [&](int current, int* chosen) {
      asked = current;
      *chosen = 7;
      return c.ok;
    };
    view().askBackgroundColor = [&](COLORREF* chosen) {
      *chosen = RGB(0x33, 0x66, 0x99);
      return c.ok;
    };
    frame_->SendMessage(WM_COMMAND, c.command, 0);  // the frame routes it to the view
    // Number and colour are both compared in every case, which also shows that a command leaves
    // the other setting as it was.
    EXPECT_EQ(view().firstPageNumber, c.firstPageNumber);
    EXPECT_EQ(view().backgroundColor, c.backgroundColor);
    if (c.command == CReaderPageView::kFirstPageNumberCommand) {
      EXPECT_EQ(asked, 1) << "the dialog starts at the number";
    }
  }
}

}  // namespace
}  // namespace reader
