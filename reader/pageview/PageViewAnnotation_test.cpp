// Annotation on the page view inside the real frame under Wine, with the real PDF engine
// on PDFs the test writes: the note document per file, annotation mode and its bar, mouse
// strokes through the system's input queue landing on the page under the mouse, undo,
// redo and clear, and the view's commands with their menu states. Pictures of the bar
// and of ink on a page (annotation_bar.png, annotation_ink.png in the test's folder).
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdarg>
#include <memory>
#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CCmdUI.h"
#include "classlib/wnd/CWinApp.h"
#include "classlib/wnd/WndTestSupport.h"
#include "platform/TraceTestSupport.h"
#include "platform/stroke/Pens.h"
#include "platform_windows/gdi/GdiplusSession.h"
#include "platform_windows/gdi/ScreenPictureTestSupport.h"
#include "platform_windows/gui/GuiTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "platform_windows/text/LanguageText.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/engine/PdfLibrary.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/pageview/CReaderPageView.h"
#include "reader/pageview/MouseStrokeTestSupport.h"
#include "reader/testsupport/PdfFixtureWriter.h"
#include "reader/testsupport/PdfFixtures.h"
#include "reader/view/CAnnotationControlBar.h"

namespace reader {
namespace {

namespace fixtures = quillora::pdf::testsupport;
using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::sendInputs;
using ::testsupport::pumpFor;
using ::testsupport::pumpUntil;

// Notes the value of the annotation notice (code 3), which the plain host leaves out.
class NoticeHost : public host::TestHost {
 public:
  int32_t notify(int32_t code, ...) override {
    if (code == 3) {
      va_list args;
      va_start(args, code);
      notices.push_back(va_arg(args, int32_t));
      va_end(args);
    }
    return 0;
  }
  std::vector<int32_t> notices;
};

// Touch as Wine cannot give it: the contacts of the next WM_TOUCH, read through the
// substituted entry point.
std::vector<TOUCHINPUT> touchContacts;
BOOL WINAPI fakeTouchInfo(HTOUCHINPUT, UINT count, PTOUCHINPUT inputs, int) {
  for (UINT i = 0; i < count && i < touchContacts.size(); ++i) inputs[i] = touchContacts[i];
  return TRUE;
}
BOOL WINAPI fakeCloseTouch(HTOUCHINPUT) { return TRUE; }
platform_windows::TouchEntryPoints touchPoints() {
  platform_windows::TouchEntryPoints points = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
  points.getTouchInputInfo = fakeTouchInfo;
  points.closeTouchInputHandle = fakeCloseTouch;
  return points;
}
const platform_windows::TouchEntryPoints kTouchPoints = touchPoints();

TOUCHINPUT contact(DWORD id, POINT screen, DWORD flags) {
  TOUCHINPUT in = {};
  in.x = screen.x * 100;
  in.y = screen.y * 100;
  in.dwID = id;
  in.dwFlags = flags;
  in.dwMask = TOUCHINPUTMASKF_CONTACTAREA;
  in.cxContact = in.cyContact = 800;  // a finger
  return in;
}

class StateUI : public CCmdUI {
 public:
  void Enable(BOOL on) override { enabled = on != FALSE; }
  void SetCheck(int check) override { checked = check; }
  bool enabled = true;
  int checked = -1;
};

std::wstring writePdf(const std::wstring& name, const std::string& bytes) {
  wchar_t folder[MAX_PATH + 1] = {};
  GetTempPathW(MAX_PATH + 1, folder);
  const std::wstring path = std::wstring(folder) + L"annotation " + std::to_wstring(GetCurrentProcessId()) + L" " + name;
  EXPECT_TRUE(fixtures::writeFileBytes(std::string(path.begin(), path.end()), bytes));
  return path;
}

std::string letterPages(int count) {
  return fixtures::plain(std::vector<fixtures::PlainPage>(static_cast<size_t>(count)));
}

using reader::testsupport::mouseStroke;

class PageViewAnnotationTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    ASSERT_TRUE(quillora::pdf::loadPdfLibrary()) << "QuilloraPdf.dll beside the test";
    // As the reader's entry does.
    quillora::stroke::installPens();
  }

  void SetUp() override {
    platform_windows::LoadLanguage(L"EN_US");
    AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 0);
  }
  void TearDown() override {
    frame_.reset();
    MSG quit;
    PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE);
  }

  void openFrame(const std::string& pdf, const wchar_t* name) {
    ReaderFrameParts parts;
    parts.documents = &documents_;
    parts.host = &host_;
    frame_ = std::make_unique<CReaderFrame>(parts);
    view().setSystem(&kTouchPoints, 0);
    ASSERT_TRUE(frame_->LoadFrame()) << "no window: is DISPLAY set?";
    frame_->SetWindowPos(HWND_TOP, 40, 40, 900, 700, SWP_NOACTIVATE);
    frame_->ShowWindow(SW_SHOWNORMAL);
    pumpFor(50);
    ASSERT_EQ(frame_->OpenFile(writePdf(name, pdf).c_str()), 1);
    ASSERT_TRUE(pumpUntil([&] { return view().noteArchive() && view().noteArchive()->page(); }))
        << "the note page arrives";
    paint();
  }
  CReaderPageView& view() { return frame_->pageView(); }
  void paint() {
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pumpFor(50);
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  struct State {
    bool enabled;
    int checked;
  };
  State state(UINT id) {
    StateUI ui;
    ui.m_nID = id;
    ui.DoUpdate(frame_.get(), FALSE);
    return State{ui.enabled, ui.checked};
  }
  void command(UINT id) { frame_->SendMessage(WM_COMMAND, id, 0); }
  // Free zoom in the single-page layout, so that several pages show one under another.
  void showSmallPages(float zoom) {
    view().zoom = zoom;
    view().zoomLayout = model::kSinglePage;
    view().buildRows();
    paint();
  }
  // A screen point a third down the shown part of page p (0-based), above the bar's
  // band; false when the page is not shown.
  bool middleOf(int32_t p, POINT* at) {
    CRect client;
    view().GetClientRect(&client);
    for (const auto& e : view().visiblePages()) {
      if (static_cast<int32_t>(e.info.page) != p) continue;
      const int top = std::max<int>(e.info.rect.top, 0), bottom = std::min<int>(e.info.rect.bottom, client.bottom);
      if (bottom - top < 30) continue;
      at->x = (e.info.rect.left + e.info.rect.right) / 2;
      at->y = top + (bottom - top) / 3;
      view().ClientToScreen(at);
      return true;
    }
    return false;
  }
  // The shown part of page p (0-based) on the screen, at least minHeight high; false
  // when it is not shown.
  bool shownRectOf(int32_t p, RECT* out, int minHeight = 60) {
    CRect client;
    view().GetClientRect(&client);
    for (const auto& e : view().visiblePages()) {
      if (static_cast<int32_t>(e.info.page) != p) continue;
      RECT r = {std::max<int>(e.info.rect.left, 0), std::max<int>(e.info.rect.top, 0),
                std::min<int>(e.info.rect.right, client.right), std::min<int>(e.info.rect.bottom, client.bottom)};
      if (r.bottom - r.top < minHeight) continue;
      view().ClientToScreen(&r);
      *out = r;
      return true;
    }
    return false;
  }
  // One WM_TOUCH of these contacts, handled at once.
  void touch(std::vector<TOUCHINPUT> contacts) {
    touchContacts = std::move(contacts);
    view().SendMessage(WM_TOUCH, MAKEWPARAM(touchContacts.size(), 0), 1);
  }
  int objectsOn(int32_t p) {
    quillora::Ptr<quillora::document::QuilloraPage> page = view().noteStorage()->getPageCopy(p);
    return page ? page->count() : -1;
  }
  bool waitForObjects(int32_t p, int count) {
    return pumpUntil([&] { return objectsOn(p) == count; });
  }
  void enterAnnotation() {
    command(CReaderPageView::kAnnotationCommand);
    pumpFor(400);  // the bar slides in
  }

  CWinApp app_;
  platform_windows::GdiplusSession gdiplus_;
  NoticeHost host_;
  EngineDocumentSource documents_;
  std::unique_ptr<CReaderFrame> frame_;
};

TEST_F(PageViewAnnotationTest, EachFileGetsANotePagePerPdfPageOfTheFirstPagesSize) {
  struct Case {
    const char* name;
    std::string pdf;
    int notePages;
  };
  fixtures::PlainPage landscape;
  landscape.media = {0, 0, 842, 595};
  const Case cases[] = {
      {"four letter pages", letterPages(4), 4},
      {"one page", letterPages(1), 1},
      {"letter then landscape", fixtures::plain({fixtures::PlainPage{}, landscape}), 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openFrame(c.pdf, L"pages.pdf");
    quillora::document::QuilloraArchive* archive = view().noteArchive();
    ASSERT_NE(archive, nullptr);
    ASSERT_TRUE(archive->meta());
    EXPECT_EQ(archive->meta()->pageWidth(), 612.0f);
    EXPECT_EQ(archive->meta()->pageHeight(), 792.0f);
    EXPECT_FLOAT_EQ(archive->meta()->extra(), 1920.0f / 612.0f);
    EXPECT_EQ(archive->meta()->marginLeft() + archive->meta()->marginTop() + archive->meta()->marginRight() +
                  archive->meta()->marginBottom(),
              0.0f);
    for (int p = 0; p < c.notePages; ++p) {
      quillora::Ptr<quillora::document::QuilloraPage> page = view().noteStorage()->getPageCopy(p);
      ASSERT_TRUE(page) << p;
      EXPECT_EQ(page->width(), 612.0f) << "every note page has the first page's size";
      EXPECT_EQ(page->height(), 792.0f);
    }
    EXPECT_FALSE(view().noteStorage()->getPageCopy(c.notePages));
    EXPECT_FALSE(view().hasUnsavedChanges());
    frame_.reset();
  }
}

// A page of a PDF drawn by the engine at a small zoom, for comparing two files' pages.
std::vector<uint32_t> engineRender(const std::wstring& path, int32_t page) {
  const PdfEngine* engine = quillora::pdf::pdfEngine();
  PdfDocument* doc = nullptr;
  std::vector<uint32_t> pixels(153 * 198);
  if (engine->open(path.c_str(), &doc) != kPdfOk) return {};
  const int32_t status = engine->renderTile(doc, page, 0, 0.25, 0, 0, 153, 198,
                                            reinterpret_cast<uint8_t*>(pixels.data()), 153 * 4, nullptr);
  engine->close(doc);
  return status == kPdfOk ? pixels : std::vector<uint32_t>{};
}

// A document of many pages shows its first page before the note's drawing road (its
// workers) is made; annotation afterwards lands on the page drawn on, and the save
// carries it there alone.
TEST_F(PageViewAnnotationTest, AManyPageDocumentShowsItsFirstPageBeforeTheNoteCanBeDrawnOn) {
  constexpr int32_t kPages = 500;
  ReaderFrameParts parts;
  parts.documents = &documents_;
  parts.host = &host_;
  frame_ = std::make_unique<CReaderFrame>(parts);
  view().setSystem(&kTouchPoints, 0);
  ASSERT_TRUE(frame_->LoadFrame());
  frame_->SetWindowPos(HWND_TOP, 40, 40, 900, 700, SWP_NOACTIVATE);
  frame_->ShowWindow(SW_SHOWNORMAL);
  pumpFor(50);
  const std::wstring source = writePdf(L"many.pdf", letterPages(kPages));
  ASSERT_EQ(frame_->OpenFile(source.c_str()), 1);
  ASSERT_TRUE(view().noteStorage());
  EXPECT_EQ(view().road(), nullptr) << "no workers before the first page is shown";
  const auto firstPageShown = [&] {
    for (const auto& e : view().visiblePages()) {
      if (e.info.page == 0 && e.render && !e.approximate) return true;
    }
    return false;
  };
  ASSERT_TRUE(pumpUntil([&] { return view().road() != nullptr; })) << "the road follows the first paint";
  EXPECT_TRUE(firstPageShown()) << "the road came after the page was painted from its render";
  ASSERT_TRUE(pumpUntil([&] { return view().noteArchive()->page() != nullptr; }));

  showSmallPages(0.3f);
  enterAnnotation();
  view().selectRow(399);
  pumpFor(800);
  paint();
  POINT at;
  ASSERT_TRUE(middleOf(399, &at)) << "page 400 in view";
  ASSERT_TRUE(mouseStroke(at, POINT{at.x + 40, at.y + 30}));
  ASSERT_TRUE(waitForObjects(399, 1));
  for (int32_t p : {0, 398, 400, kPages - 1}) EXPECT_EQ(objectsOn(p), 0) << p;

  const std::wstring saved = source + L".saved.pdf";
  ASSERT_EQ(frame_->saveAnnotatedPdf(saved.c_str()), 1);
  const PdfEngine* engine = quillora::pdf::pdfEngine();
  PdfDocument* doc = nullptr;
  ASSERT_EQ(engine->open(saved.c_str(), &doc), kPdfOk);
  int32_t count = 0;
  EXPECT_EQ(engine->pageCount(doc, &count), kPdfOk);
  EXPECT_EQ(count, kPages);
  engine->close(doc);
  const std::vector<uint32_t> inked = engineRender(saved, 399);
  ASSERT_FALSE(inked.empty());
  EXPECT_NE(inked, engineRender(source, 399)) << "the stroke on page 400";
  for (int32_t p : {398, 400}) EXPECT_EQ(engineRender(saved, p), engineRender(source, p)) << p;
  frame_.reset();
  DeleteFileW(saved.c_str());
  DeleteFileW(source.c_str());
}

TEST_F(PageViewAnnotationTest, AnnotationIsOfferedOnlyForAnUprightSinglePageDocument) {
  openFrame(letterPages(3), L"menu.pdf");
  view().zoom = 0;
  view().fitWidthLayout = view().zoomLayout = model::kSinglePage;
  view().buildRows();
  EXPECT_TRUE(state(CReaderPageView::kAnnotationCommand).enabled);
  EXPECT_EQ(state(CReaderPageView::kAnnotationCommand).checked, 0);
  command(32810);  // half page
  EXPECT_FALSE(state(CReaderPageView::kAnnotationCommand).enabled);
  command(32809);  // two pages
  EXPECT_FALSE(state(CReaderPageView::kAnnotationCommand).enabled);
  command(32808);
  command(32811);  // clockwise
  EXPECT_FALSE(state(CReaderPageView::kAnnotationCommand).enabled);
  command(32812);
  EXPECT_EQ(view().rotation, 0);
  ASSERT_TRUE(state(CReaderPageView::kAnnotationCommand).enabled);

  enterAnnotation();
  EXPECT_EQ(state(CReaderPageView::kAnnotationCommand).checked, 1);
  // While annotating: the single page stays, nothing turns.
  for (UINT id : {32809u, 32810u, 32811u, 32812u}) EXPECT_FALSE(state(id).enabled) << id;
  EXPECT_TRUE(state(32808).enabled);
  command(32810);
  command(32811);
  EXPECT_EQ(view().currentLayout(), model::kSinglePage);
  EXPECT_EQ(view().rotation, 0);
  command(CReaderPageView::kAnnotationCommand);
  EXPECT_FALSE(view().annotationMode());

  frame_.reset();
  ReaderFrameParts parts;
  parts.documents = &documents_;
  frame_ = std::make_unique<CReaderFrame>(parts);
  ASSERT_TRUE(frame_->LoadFrame());
  EXPECT_FALSE(state(CReaderPageView::kAnnotationCommand).enabled) << "no document";
}

// Entering and every way of leaving tell the host, make and end the bar.
TEST_F(PageViewAnnotationTest, EveryWayOutEndsInTheToggleAndTellsTheHost) {
  openFrame(letterPages(2), L"toggle.pdf");
  struct Way {
    const char* name;
    std::function<void()> leave;
  };
  const Way ways[] = {
      {"the menu command", [&] { command(CReaderPageView::kAnnotationCommand); }},
      {"the frame's message", [&] { frame_->SendMessage(CReaderPageView::kBarMessage, CReaderPageView::kBarClose, 0); }},
      {"the bar's close",
       [&] {
         view().annotationBar()->action(CAnnotationControlBar::kCloseAction);
         pumpFor(100);
       }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    host_.notices.clear();
    enterAnnotation();
    ASSERT_TRUE(view().annotationMode());
    ASSERT_NE(view().annotationBar(), nullptr);
    EXPECT_TRUE(IsWindow(view().annotationBar()->GetSafeHwnd()));
    EXPECT_EQ(view().controlBar(), view().annotationBar()) << "the bar announced itself";
    EXPECT_FALSE(frame_->toolBar().GetStyle() & WS_VISIBLE) << "the tool bar makes room";
    way.leave();
    EXPECT_FALSE(view().annotationMode());
    EXPECT_EQ(view().annotationBar(), nullptr);
    EXPECT_EQ(view().controlBar(), nullptr);
    EXPECT_EQ(host_.notices, (std::vector<int32_t>{0, 1}));
    EXPECT_TRUE(frame_->toolBar().GetStyle() & WS_VISIBLE);
  }
}

TEST_F(PageViewAnnotationTest, MouseStrokesLandOnTheNotePageOfThePageUnderTheMouse) {
  openFrame(letterPages(5), L"strokes.pdf");
  showSmallPages(0.3f);
  enterAnnotation();
  POINT third, first;
  ASSERT_TRUE(middleOf(2, &third)) << "page 3 in view";
  ASSERT_TRUE(middleOf(0, &first));
  ASSERT_TRUE(mouseStroke(third, POINT{third.x + 40, third.y + 20}));
  ASSERT_TRUE(waitForObjects(2, 1)) << "an object of note page 3";
  for (int p : {0, 1, 3, 4}) EXPECT_EQ(objectsOn(p), 0) << p;
  EXPECT_TRUE(view().hasUnsavedChanges());

  // A stroke that leaves its page stays on it.
  ASSERT_TRUE(mouseStroke(first, POINT{first.x + 600, first.y}));
  ASSERT_TRUE(waitForObjects(0, 1));
  EXPECT_EQ(objectsOn(2), 1);
  EXPECT_EQ(objectsOn(1), 0);
  // The archive's page holds the pen's own object (the store's copy only its record).
  quillora::Ptr<quillora::document::QuilloraPage> page = view().noteArchive()->page();
  ASSERT_TRUE(page);
  ASSERT_EQ(view().noteArchive()->getPageIndex(), 0);
  quillora::RectF bounds;
  ASSERT_NE(page->objectAt(0), nullptr);
  page->objectAt(0)->getBounds(-1, bounds);
  EXPECT_LE(bounds.right, 612.0f + 10.0f) << "ends near the page's edge";
  EXPECT_GE(bounds.right, 612.0f - 60.0f) << "reaches towards the page's edge";

  // The picture of the bar and of the ink on the pages.
  platform_windows::CVkBitmap picture;
  CRect area;
  frame_->GetWindowRect(&area);
  frame_->RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
  pumpFor(300);
  ASSERT_TRUE(platform_windows::testsupport::captureScreen(area, picture));
  EXPECT_TRUE(platform_windows::testsupport::savePng(picture, L"annotation_ink.png"));
}

// While the pen is down on the page the frame keeps its size and place; it is never made
// narrower than the annotation bar.
TEST_F(PageViewAnnotationTest, TheFrameKeepsItsPlaceWhileThePenIsDown) {
  openFrame(letterPages(2), L"syscommand.pdf");
  enterAnnotation();
  MINMAXINFO info{};
  frame_->SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_GE(info.ptMinTrackSize.x, view().annotationBarWidth());
  EXPECT_GT(view().annotationBarWidth(), 0);

  POINT page;
  ASSERT_TRUE(middleOf(0, &page));
  ASSERT_TRUE(sendInputs({mouseAt(page.x, page.y, 0), mouseAt(page.x, page.y, MOUSEEVENTF_LEFTDOWN)}));
  pumpFor(100);
  ASSERT_TRUE(view().annotationInputActive());
  frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(::IsZoomed(frame_->GetSafeHwnd())) << "maximized under the pen";
  ASSERT_TRUE(sendInputs({mouseAt(page.x, page.y, MOUSEEVENTF_LEFTUP)}));
  pumpFor(100);
  EXPECT_FALSE(view().annotationInputActive());
  frame_->SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_TRUE(::IsZoomed(frame_->GetSafeHwnd())) << "with the pen lifted";
  frame_->SendMessage(WM_SYSCOMMAND, SC_RESTORE, 0);
}

// A finger on page 2 draws there; a second finger on page 1 while the first draws does
// not take the pen to its page.
TEST_F(PageViewAnnotationTest, TouchDrawsOnThePageOfItsFirstContact) {
  openFrame(letterPages(4), L"touch.pdf");
  showSmallPages(0.3f);
  enterAnnotation();
  POINT second, first;
  ASSERT_TRUE(middleOf(1, &second));
  ASSERT_TRUE(middleOf(0, &first));
  const auto touch = [&](std::vector<TOUCHINPUT> contacts) {
    touchContacts = std::move(contacts);
    view().SendMessage(WM_TOUCH, MAKEWPARAM(touchContacts.size(), 0), 1);
    pumpFor(20);
  };
  touch({contact(7, second, TOUCHEVENTF_DOWN)});
  for (int i = 1; i <= 6; ++i) {
    std::vector<TOUCHINPUT> moves = {contact(7, POINT{second.x + 8 * i, second.y + 4 * i}, TOUCHEVENTF_MOVE)};
    if (i == 3) moves.push_back(contact(9, first, TOUCHEVENTF_DOWN));
    if (i > 3) moves.push_back(contact(9, POINT{first.x + 5 * i, first.y}, TOUCHEVENTF_MOVE));
    touch(moves);
  }
  touch({contact(7, POINT{second.x + 48, second.y + 24}, TOUCHEVENTF_UP),
         contact(9, POINT{first.x + 30, first.y}, TOUCHEVENTF_UP)});
  ASSERT_TRUE(pumpUntil([&] { return objectsOn(1) >= 1; })) << "the first finger's stroke on page 2";
  pumpFor(200);
  EXPECT_EQ(objectsOn(0), 0) << "the second finger did not switch the page";
  EXPECT_EQ(view().noteArchive()->getPageIndex(), 1);
}

// A finger drawing 10,000 points across a page: the stroke lands whole on that note
// page, nothing of it elsewhere, and one undo takes all of it back.
TEST_F(PageViewAnnotationTest, ATenThousandPointStrokeLandsWholeOnItsPage) {
  openFrame(letterPages(4), L"long stroke.pdf");
  showSmallPages(0.3f);
  enterAnnotation();
  RECT page;
  ASSERT_TRUE(shownRectOf(1, &page, 80)) << "page 2 in view";
  constexpr int kPoints = 10000;
  const int left = page.left + 8, right = page.right - 8, top = page.top + 20;
  // Five slow waves 40 pixels high across the page: the pen's smoothing keeps their height.
  const auto at = [&](int i) {
    const double wave = 0.5 - 0.5 * std::cos(2 * 3.14159265358979 * 5.0 * i / (kPoints - 1));
    return POINT{left + (right - left) * i / (kPoints - 1), top + static_cast<LONG>(std::lround(40 * wave))};
  };
  touch({contact(7, at(0), TOUCHEVENTF_DOWN)});
  for (int i = 1; i < kPoints - 1; ++i) {
    touch({contact(7, at(i), TOUCHEVENTF_MOVE)});
    // The screen's pace: the worker's notices are taken between the contacts' messages.
    if (i % 50 == 0) pumpFor(0);
  }
  touch({contact(7, at(kPoints - 1), TOUCHEVENTF_UP)});
  ASSERT_TRUE(pumpUntil([&] { return objectsOn(1) >= 1; }, 30000)) << "the stroke on note page 2";
  pumpFor(200);
  for (int p : {0, 2, 3}) EXPECT_EQ(objectsOn(p), 0) << p;
  EXPECT_EQ(objectsOn(1), 1);
  // The archive's page holds the pen's own object (the store's copy only its record).
  quillora::Ptr<quillora::document::QuilloraPage> note = view().noteArchive()->page();
  ASSERT_TRUE(note);
  ASSERT_EQ(view().noteArchive()->getPageIndex(), 1);
  ASSERT_EQ(note->count(), 1);
  quillora::RectF bounds;
  note->objectAt(0)->getBounds(-1, bounds);
  // From the first point to the last, in note units (612 across the page's width).
  POINT pageOrigin = {0, 0};
  for (const auto& e : view().visiblePages()) {
    if (static_cast<int32_t>(e.info.page) != 1) continue;
    pageOrigin = {e.info.rect.left, e.info.rect.top};
    view().ClientToScreen(&pageOrigin);
    const float unit = 612.0f / static_cast<float>(e.info.rect.width());
    EXPECT_NEAR(bounds.left, (left - pageOrigin.x) * unit, 6.0f) << "the first point";
    EXPECT_NEAR(bounds.right, (right - pageOrigin.x) * unit, 6.0f) << "the last point";
    EXPECT_NEAR(bounds.top, (top - pageOrigin.y) * unit, 6.0f);
    EXPECT_NEAR(bounds.bottom, (top + 40 - pageOrigin.y) * unit, 6.0f);
  }
  EXPECT_NE(pageOrigin.x, 0);
  ASSERT_TRUE(pumpUntil([&] { return view().query(1) == 1; }));
  view().action(101);
  ASSERT_TRUE(waitForObjects(1, 0)) << "undo takes the whole stroke back";
  EXPECT_EQ(view().noteArchive()->getPageIndex(), 1);
}

// While a contact draws on a page, nothing takes the note to another page: not a second
// finger, not the mouse, not after a lift of a finger that was never down; a down that
// came twice does not keep the pen on its page after the lift.
TEST_F(PageViewAnnotationTest, NoPageSwitchWhileAContactDraws) {
  struct Case {
    const char* name;
    std::function<void(POINT onPage2, POINT onPage1)> whileDrawing;
    bool doubleDown;
  };
  const Case cases[] = {
      {"a second finger on the page above",
       [&](POINT, POINT first) {
         touch({contact(9, first, TOUCHEVENTF_DOWN)});
         for (int i = 1; i <= 4; ++i) touch({contact(9, POINT{first.x + 6 * i, first.y}, TOUCHEVENTF_MOVE)});
         EXPECT_EQ(view().noteArchive()->getPageIndex(), 1) << "the pen stays on page 2";
         touch({contact(9, POINT{first.x + 24, first.y}, TOUCHEVENTF_UP)});
       },
       false},
      {"a lift of a finger never down, then a second finger",
       [&](POINT, POINT first) {
         touch({contact(40, first, TOUCHEVENTF_UP)});
         touch({contact(9, first, TOUCHEVENTF_DOWN)});
         touch({contact(9, POINT{first.x + 20, first.y}, TOUCHEVENTF_MOVE)});
         EXPECT_EQ(view().noteArchive()->getPageIndex(), 1) << "the pen stays on page 2";
         touch({contact(9, POINT{first.x + 20, first.y}, TOUCHEVENTF_UP)});
       },
       false},
      {"the mouse pressed on the page above",
       [&](POINT, POINT first) {
         ASSERT_TRUE(sendInputs({mouseAt(first.x, first.y, 0), mouseAt(first.x, first.y, MOUSEEVENTF_LEFTDOWN)}));
         pumpFor(50);
         EXPECT_EQ(view().noteArchive()->getPageIndex(), 1) << "the pen stays on page 2";
         ASSERT_TRUE(sendInputs({mouseAt(first.x + 20, first.y, 0), mouseAt(first.x + 20, first.y, MOUSEEVENTF_LEFTUP)}));
         pumpFor(50);
       },
       false},
      {"the first finger's down came twice", [&](POINT, POINT) {}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    openFrame(letterPages(4), L"second contact.pdf");
    showSmallPages(0.3f);
    enterAnnotation();
    POINT second, first;
    ASSERT_TRUE(middleOf(1, &second));
    ASSERT_TRUE(middleOf(0, &first));
    touch({contact(7, second, TOUCHEVENTF_DOWN)});
    if (c.doubleDown) touch({contact(7, second, TOUCHEVENTF_DOWN)});
    touch({contact(7, POINT{second.x + 10, second.y + 5}, TOUCHEVENTF_MOVE)});
    ASSERT_EQ(view().noteArchive()->getPageIndex(), 1);
    // Longer than a second finger's navigation wait: the first one draws.
    pumpFor(600);
    c.whileDrawing(second, first);
    for (int i = 2; i <= 6; ++i) touch({contact(7, POINT{second.x + 10 * i, second.y + 5 * i}, TOUCHEVENTF_MOVE)});
    touch({contact(7, POINT{second.x + 60, second.y + 30}, TOUCHEVENTF_UP)});
    ASSERT_TRUE(pumpUntil([&] { return objectsOn(1) >= 1; })) << "the first finger's stroke on page 2";
    pumpFor(200);
    EXPECT_EQ(objectsOn(0), 0) << "nothing on page 1";
    EXPECT_EQ(view().noteArchive()->getPageIndex(), 1);
    EXPECT_FALSE(view().annotationInputActive()) << "every contact is up";

    // Once every contact is up, a finger on page 1 takes the pen there.
    touch({contact(11, first, TOUCHEVENTF_DOWN)});
    touch({contact(11, POINT{first.x + 30, first.y + 10}, TOUCHEVENTF_MOVE)});
    touch({contact(11, POINT{first.x + 40, first.y + 10}, TOUCHEVENTF_UP)});
    EXPECT_EQ(view().noteArchive()->getPageIndex(), 0);
    EXPECT_TRUE(pumpUntil([&] { return objectsOn(0) >= 1; })) << "the stroke on page 1";
    frame_.reset();
  }
}

TEST_F(PageViewAnnotationTest, UndoRedoAndClearWorkOnTheNoteHistory) {
  openFrame(letterPages(2), L"history.pdf");
  enterAnnotation();
  EXPECT_EQ(view().query(1), 0) << "nothing to undo after opening";
  view().action(101);
  pumpFor(100);
  EXPECT_EQ(objectsOn(0), 0);
  POINT at;
  ASSERT_TRUE(middleOf(0, &at));
  ASSERT_TRUE(mouseStroke(at, POINT{at.x + 60, at.y + 30}));
  ASSERT_TRUE(waitForObjects(0, 1));
  ASSERT_TRUE(pumpUntil([&] { return view().query(1) == 1; }));
  view().action(101);
  ASSERT_TRUE(pumpUntil([&] { return view().noteArchive()->page() && view().noteArchive()->page()->count() == 0; }))
      << "undo removes the stroke";
  ASSERT_TRUE(pumpUntil([&] { return view().query(2) == 1; }));
  view().action(102);
  ASSERT_TRUE(pumpUntil([&] { return view().noteArchive()->page() && view().noteArchive()->page()->count() == 1; }))
      << "redo brings it back";

  view().setUnsavedChanges(false);
  view().action(111);
  ASSERT_TRUE(pumpUntil([&] { return view().noteArchive()->page()->count() == 0; }));
  EXPECT_FALSE(view().hasUnsavedChanges()) << "clearing alone leaves the flag";
  ASSERT_TRUE(pumpUntil([&] { return view().query(1) == 1; }));
  view().action(101);
  ASSERT_TRUE(pumpUntil([&] { return view().noteArchive()->page() && view().noteArchive()->page()->count() == 1; }))
      << "clearing can be undone";
}

TEST_F(PageViewAnnotationTest, ScaleQueryAnswersThePagesPixelsPerUnitInThousandths) {
  openFrame(letterPages(2), L"scale.pdf");
  view().setScale(1.0f);
  showSmallPages(1.5f);
  enterAnnotation();
  paint();
  ASSERT_FALSE(view().visiblePages().empty());
  const int width = view().visiblePages().front().info.rect.width();
  EXPECT_EQ(view().query(3), static_cast<int32_t>(1000.0 * width / 612.0 + 1e-3));
  EXPECT_NEAR(view().query(3), 1500, 2);
}

TEST_F(PageViewAnnotationTest, ThePicturesOfTheBarOverTheView) {
  AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 1);
  openFrame(letterPages(2), L"bar.pdf");
  enterAnnotation();
  CAnnotationControlBar* bar = view().annotationBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_NE(bar->touchModeButton(), nullptr);
  EXPECT_GT(bar->contentLength(), 0);
  EXPECT_NE(bar->penSlot(0), nullptr);
  pumpFor(1000);
  platform_windows::CVkBitmap picture;
  CRect area;
  frame_->GetWindowRect(&area);
  ASSERT_TRUE(platform_windows::testsupport::captureScreen(area, picture));
  EXPECT_TRUE(platform_windows::testsupport::savePng(picture, L"annotation_bar.png"));
  AfxGetProfile().WriteProfileInt(L"PalmSize", L"Use", 0);
}

// The view's commands keep the page under the centre and answer their menu states.
TEST_F(PageViewAnnotationTest, CommandsKeepThePageAndAnswerTheirStates) {
  openFrame(letterPages(6), L"commands.pdf");
  view().zoom = 0;
  view().fitWidthLayout = view().zoomLayout = model::kSinglePage;
  view().buildRows();
  view().setCurrentRow(3);
  view().anchorX = 306;  // the middle of the page, away from the edge two pages share
  paint();
  const auto pageShown = [&] {
    float x = view().anchorX;
    return view().rowToPage(view().currentRowIndex(), x, false);
  };
  const int32_t page = pageShown();
  for (UINT id : {32806u, 32807u, 32809u, 32808u, 32811u, 32812u, 32814u, 32814u}) {
    command(id);
    EXPECT_EQ(pageShown(), page) << id;
  }
  EXPECT_EQ(state(32807).checked, 1);
  EXPECT_EQ(state(32806).checked, 0);
  // Rotating four times returns upright; counterclockwise from 0 gives 3.
  for (int i = 0; i < 4; ++i) command(32811);
  EXPECT_EQ(view().rotation, 0);
  command(32812);
  EXPECT_EQ(view().rotation, 3);
  command(32811);
  // Rows 1 to 10; the id between the two runs is none.
  for (UINT id : {32821u, 32824u, 32826u, 32831u}) {
    command(id);
    EXPECT_EQ(state(id).checked, 1) << id;
  }
  EXPECT_EQ(view().rows, 10);
  command(32825);
  EXPECT_EQ(view().rows, 10);
  // Inverting colours only once the brightness is.
  EXPECT_FALSE(state(32838).enabled);
  command(32837);
  EXPECT_TRUE(state(32838).enabled);
  // White chosen while inverted is stored as black, so the paper shows white.
  view().askBackgroundColor = [](COLORREF* chosen) {
    *chosen = RGB(0xFF, 0xFF, 0xFF);
    return true;
  };
  command(CReaderPageView::kBackgroundColorCommand);
  EXPECT_EQ(view().backgroundColor, 0x000000);
  // Gaps off and on again at a DPI scale of 1.25: 12 pixels.
  view().setScale(1.25f);
  command(32813);
  EXPECT_EQ(view().pageGap, 0);
  EXPECT_EQ(state(32813).checked, 0);
  command(32813);
  EXPECT_EQ(view().pageGap, 12);
}

}  // namespace
}  // namespace reader
