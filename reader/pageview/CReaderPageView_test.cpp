// The page view inside the real frame under Wine, with the real PDF engine opening PDFs
// the test writes: its touch set-up through substituted entry points, its rows from the
// engine's page sizes, the plain pages it paints, its back buffers and the end of its
// stroke workers.
#include "reader/pageview/CReaderPageView.h"

#include <gtest/gtest.h>

#include <algorithm>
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
BOOL WINAPI fakeFeedback(HWND hwnd, FEEDBACK_TYPE type, DWORD, UINT32 size, const VOID* value) {
  touchCalls.push_back(forWindow(hwnd, "feedback " + std::to_string(type) + " " + std::to_string(size) + " " +
                                           std::to_string(*static_cast<const BOOL*>(value))));
  return TRUE;
}
BOOL WINAPI fakeGestures(HWND hwnd, DWORD, UINT count, PGESTURECONFIG config, UINT size) {
  touchCalls.push_back(forWindow(hwnd, "gestures " + std::to_string(count) + " " + std::to_string(config->dwID) + " " +
                                           std::to_string(config->dwWant) + " " + std::to_string(config->dwBlock) +
                                           " " + std::to_string(size)));
  return TRUE;
}

platform_windows::TouchEntryPoints fakeEntryPoints() {
  platform_windows::TouchEntryPoints points = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
  points.registerTouchWindow = fakeRegister;
  points.unregisterTouchWindow = fakeUnregister;
  points.setWindowFeedbackSetting = fakeFeedback;
  points.setGestureConfig = fakeGestures;
  return points;
}
const platform_windows::TouchEntryPoints kFakeEntryPoints = fakeEntryPoints();

// GetVersion's form: the major version in the low byte, the minor in the next.
constexpr DWORD windowsVersion(DWORD major, DWORD minor) { return major | (minor << 8); }

std::wstring temporaryFolder() {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  return folder;
}

// A PDF written by the test into the temporary folder; its Windows path.
std::wstring writePdf(const std::wstring& name, const std::string& bytes) {
  const std::wstring path = temporaryFolder() + L"pageview " + std::to_wstring(GetCurrentProcessId()) + L" " + name;
  EXPECT_TRUE(fixtures::writeFileBytes(std::string(path.begin(), path.end()), bytes));
  return path;
}

// The pixel at (x, y) of a picture as 0xRRGGBB; a point outside it fails the test.
uint32_t pixelAt(const platform_windows::CVkBitmap& picture, int x, int y) {
  if (x < 0 || y < 0 || x >= picture.width() || y >= std::abs(picture.height())) {
    ADD_FAILURE() << "(" << x << ", " << y << ") lies outside the picture";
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

class CReaderPageViewTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test"; }

  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    app_.SetPrompts(&prompts_);
    touchCalls.clear();
    touchWindow = nullptr;
  }
  void TearDown() override {
    frame_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  // The frame with the real engine's documents, its page view on the given system.
  void makeFrame(DWORD version = windowsVersion(6, 1)) {
    ReaderFrameParts parts;
    parts.documents = &documents_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    view().setSystem(&kFakeEntryPoints, version);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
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
  bool pictureOfView(platform_windows::CVkBitmap& picture, const wchar_t* name) {
    frame_->SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    frame_->SetForegroundWindow();
    frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN | RDW_ERASE);
    ::testsupport::pumpFor(300);
    CRect client = viewClient();
    view().ClientToScreen(&client);
    if (!platform_windows::testsupport::captureScreen(client, picture)) return false;
    return platform_windows::testsupport::savePng(picture, name);
  }

  CWinApp app_;
  ::testsupport::ScriptedPrompts prompts_;
  EngineDocumentSource documents_;
  std::unique_ptr<CReaderFrame> frame_;
};

TEST_F(CReaderPageViewTest, CreationRegistersForTouchAsTheWindowsVersionAllows) {
  const std::string gestures = "gestures 1 0 0 1 12";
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
    SCOPED_TRACE(std::to_string(c.version & 0xFF) + "." + std::to_string((c.version >> 8) & 0xFF));
    touchCalls.clear();
    makeFrame(c.version);
    EXPECT_EQ(touchWindow, view().GetSafeHwnd());
    EXPECT_EQ(touchCalls, c.calls);
    EXPECT_EQ(reinterpret_cast<ULONG_PTR>(GetPropW(view().GetSafeHwnd(), L"MicrosoftTabletPenServiceProperty")),
              c.property);
    touchCalls.clear();
    frame_.reset();
    EXPECT_EQ(touchCalls, std::vector<std::string>{"unregister"}) << "the registration ends with the window";
  }
}

// Three pages as the engine reports them: letter, A4 landscape and a letter page turned
// by its own /Rotate 90, which the rows take as 792 x 612.
std::string threePages() {
  fixtures::PlainPage letter;
  fixtures::PlainPage landscape;
  landscape.media = {0, 0, 842, 595};
  fixtures::PlainPage turned;
  turned.rotate = 90;
  return fixtures::plain({letter, landscape, turned});
}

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
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_fit_width.png"));
  const model::Rect client{0, 0, viewClient().Width(), viewClient().Height()};
  model::Point origin;
  const float zoom = view().computeZoom(&client, &origin);
  model::Rect first;
  ASSERT_TRUE(view().singlePageRect(0, first, client, origin.x, origin.y, zoom));
  model::Rect second;
  view().singlePageRect(1, second, client, origin.x, 0, zoom);
  EXPECT_EQ(second.width(), client.width() - 2 * view().pageGap) << "the widest page fills the width less the gaps";
  // The middle of the part of a page in view.
  const auto centre = [&](const model::Rect& r) {
    return model::Point{(r.left + r.right) / 2, (r.top + std::min(r.bottom, client.bottom)) / 2};
  };
  EXPECT_EQ(pixelAt(picture, centre(first).x, centre(first).y), 0xFFFFFFu) << "the first page";
  EXPECT_EQ(pixelAt(picture, first.left, centre(first).y), 0xCCCCCCu) << "its edge";
  EXPECT_EQ(pixelAt(picture, first.left - 5, centre(first).y), 0xAAAAAAu) << "the ground beside the narrower page";
  // The document starts at rest: the first page one gap below the window's top.
  EXPECT_NEAR(first.top, view().pageGap, 1);
  EXPECT_EQ(pixelAt(picture, centre(first).x, first.top - 4), 0xAAAAAAu) << "the gap above the first page";
  EXPECT_EQ(pixelAt(picture, centre(first).x, first.top + 4), 0xFFFFFFu);
}

TEST_F(CReaderPageViewTest, AStoredViewOfTwoPagesFittedIsPaintedAsAPairCentred) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"pair.pdf", threePages()).c_str()), 1);
  // Fit page (zoom below 0) in the two-page layout, on the last page.
  const model::ReaderViewState stored{model::kDefaultFlags, model::kDefaultColourWord, model::kDefaultPageWord | 2u,
                                      0, 0, -1};
  EXPECT_EQ(view().showDocument(view().pageSizes, stored), 2);
  ASSERT_EQ(view().currentLayout(), model::kTwoPages);
  ASSERT_EQ(view().rowCount(), 2);
  EXPECT_EQ(view().currentRow, 1) << "page 2 stands alone in the second row";
  model::ReaderViewState saved{0, 0, 0, 0, 0, 0};
  view().getViewState(saved);
  EXPECT_EQ(saved.pageWord & 0xFFFu, 2u);
  EXPECT_EQ(saved.flags, 0x20000049u) << "fit width single, fit page two pages and carried into the free zoom, gaps on";

  // Back to the pair, which the paint centres in the window.
  view().setCurrentRow(0);
  platform_windows::GdiplusSession gdiplus;
  platform_windows::CVkBitmap picture;
  ASSERT_TRUE(pictureOfView(picture, L"reader_pageview_fit_page_pair.png"));
  const model::Rect client{0, 0, viewClient().Width(), viewClient().Height()};
  model::Point origin;
  const float zoom = view().computeZoom(&client, &origin);
  model::Rect left;
  model::Rect right;
  ASSERT_EQ(view().pagePairRects(0, left, right, client, origin.x, origin.y, zoom, view().rowList[0].height), 3);
  EXPECT_EQ(left.right, right.left) << "side by side";
  EXPECT_LE(std::abs((left.left - client.left) - (client.right - right.right)), 1) << "centred";
  EXPECT_EQ(pixelAt(picture, (left.left + left.right) / 2, (left.top + left.bottom) / 2), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(picture, (right.left + right.right) / 2, (right.top + right.bottom) / 2), 0xFFFFFFu);
  EXPECT_EQ(pixelAt(picture, left.left - 4, (left.top + left.bottom) / 2), 0xAAAAAAu);
  EXPECT_EQ(pixelAt(picture, (right.left + right.right) / 2, right.top - 4), 0xAAAAAAu)
      << "the landscape page is centred in the row's height";
}

// Broken and malicious files: what opens is laid out and painted (a page without area as
// ground alone), what does not leaves the document before it on view.
TEST_F(CReaderPageViewTest, HostileFilesAreShownOrRefusedWithoutHarmToTheView) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"before.pdf", threePages()).c_str()), 1);
  int index = 0;
  for (const fixtures::HostileFixture& fixture : fixtures::hostileSet()) {
    SCOPED_TRACE(fixture.name);
    const std::wstring name = L"hostile " + std::to_wstring(index++) + L".pdf";
    const int32_t pagesBefore = view().pageCount();
    const int opened = frame_->OpenFile(writePdf(name, fixture.bytes).c_str());
    if (opened) {
      EXPECT_EQ(static_cast<size_t>(view().pageCount()), frame_->pageSizes().size());
      EXPECT_GE(view().currentRow, 0);
      EXPECT_LT(view().currentRow, std::max(view().rowCount(), 1));
    } else {
      EXPECT_EQ(view().pageCount(), pagesBefore) << "a failed open keeps the document shown";
    }
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    ASSERT_TRUE(IsWindow(view().GetSafeHwnd()));
  }
}

TEST_F(CReaderPageViewTest, SizingRemakesTheBackBuffersAndMinimisingKeepsThem) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"sizes.pdf", threePages()).c_str()), 1);
  const auto bufferSize = [](const platform_windows::CVkBitmap& b) { return CSize(b.width(), std::abs(b.height())); };
  CRect client = viewClient();
  ASSERT_GT(client.Width(), 0);
  EXPECT_EQ(bufferSize(view().pageBuffer()), client.Size());
  EXPECT_EQ(bufferSize(view().screenBuffer()), client.Size());
  EXPECT_EQ(view().pageBuffer().bitsPerPixel(), 32);
  const uint8_t* pageBits = view().pageBuffer().bits();
  const uint8_t* screenBits = view().screenBuffer().bits();

  view().SendMessage(WM_SIZE, SIZE_MINIMIZED, MAKELPARAM(0, 0));
  EXPECT_EQ(view().pageBuffer().bits(), pageBits) << "0 x 0 keeps the buffers";
  EXPECT_EQ(view().screenBuffer().bits(), screenBits);
  EXPECT_EQ(bufferSize(view().pageBuffer()), client.Size());

  frame_->SetWindowPos(nullptr, 0, 0, 700, 500, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  ::testsupport::pumpFor(50);
  const CRect smaller = viewClient();
  ASSERT_NE(smaller.Size(), client.Size());
  EXPECT_EQ(bufferSize(view().pageBuffer()), smaller.Size());
  EXPECT_EQ(bufferSize(view().screenBuffer()), smaller.Size());

  // A client of one pixel still lays out and paints.
  view().SetWindowPos(nullptr, 0, 0, 3, 3, SWP_NOZORDER | SWP_NOACTIVATE);
  ASSERT_EQ(viewClient().Size(), CSize(1, 1));
  view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  EXPECT_EQ(bufferSize(view().pageBuffer()), CSize(1, 1));
  EXPECT_TRUE(IsWindow(view().GetSafeHwnd()));
}

TEST_F(CReaderPageViewTest, DestructionFreesTheThreeWorkersAndUnbindsTheirStrokeFirst) {
  makeFrame();
  ASSERT_EQ(frame_->OpenFile(writePdf(L"workers.pdf", threePages()).c_str()), 1);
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
  view().cancelRenders = [&](HWND hwnd) { cancelled.push_back(hwnd); };
  const HWND viewWindow = view().GetSafeHwnd();

  quillora::stroke::testsupport::TraceLog traces;
  frame_->DestroyWindow();
  std::vector<std::string> frees;
  int workersEnded = 0;
  for (const std::string& line : traces.take()) {
    if (line.rfind("I QX: Free ", 0) == 0) frees.push_back(line.substr(6));
    if (line.find("~StrokeWorker") != std::string::npos) ++workersEnded;
  }
  EXPECT_EQ(frees, (std::vector<std::string>{"Free m_StrokeWorker", "Free m_EraserWorker", "Free m_SelectWorker"}));
  EXPECT_EQ(workersEnded, 2) << "the eraser and select workers end with the view";
  EXPECT_EQ(view().strokeWorker(), nullptr);
  EXPECT_FALSE(stroke->isBound()) << "unbound before the worker was let go";
  EXPECT_EQ(JObject::refCount(stroke.get()), 1) << "the worker no longer holds the stroke";
  EXPECT_EQ(JObject::refCount(pen), 1) << "only the stroke holds its worker";
  EXPECT_EQ(cancelled, std::vector<HWND>{viewWindow}) << "the view's renders are dropped";

  stroke = nullptr;
  int laterEnded = 0;
  for (const std::string& line : traces.take()) laterEnded += line.find("~StrokeWorker") != std::string::npos;
  EXPECT_EQ(laterEnded, 1) << "the pen worker ends with its last stroke";
}

}  // namespace
}  // namespace reader
