// The reader's save tests and timing program: a reader frame with the real engine and the
// test host, mouse strokes on its pages through the system's input queue, and the file
// page's strip. Test code only.
#pragma once

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/WndTestSupport.h"
#include "platform_windows/host/TestHost.h"
#include "platform_windows/input/SystemInputTestSupport.h"
#include "reader/app/EngineDocumentSource.h"
#include "reader/frame/CReaderFileView.h"
#include "reader/frame/CReaderFrame.h"
#include "reader/pageview/MouseStrokeTestSupport.h"

namespace reader::testsupport {

using platform_windows::testsupport::mouseAt;
using platform_windows::testsupport::sendInputs;
using ::testsupport::pumpFor;
using ::testsupport::pumpUntil;

// Where a stroke lies on its page as the reader showed it: fractions of the shown page.
struct StrokeSpan {
  int32_t page;
  double x0, y0, x1, y1;
};

// The parts of a reader: the frame with the real engine, the test host, scripted dialogs.
class ReaderRig {
 public:
  explicit ReaderRig(ReaderDocumentSource* documents = nullptr) : documents_(documents ? documents : &engine_) {}
  ~ReaderRig() { frame.reset(); }

  bool open(const std::wstring& path, int x = 40, int y = 20, bool waitForNote = true) {
    ReaderFrameParts parts;
    parts.documents = documents_;
    parts.host = &host;
    frame = std::make_unique<CReaderFrame>(parts);
    frame->pageView().setSystem(&touchPoints_, 0);
    if (!frame->LoadFrame()) return false;
    frame->SetWindowPos(HWND_TOP, x, y, 900, 700, SWP_NOACTIVATE);
    frame->ShowWindow(SW_SHOWNORMAL);
    pumpFor(50);
    if (frame->OpenFile(path.c_str()) != 1) return false;
    return !waitForNote || pumpUntil([&] { return view().noteArchive() && view().noteArchive()->page(); });
  }
  CReaderPageView& view() { return frame->pageView(); }
  CReaderFileView& fileView() { return frame->fileView(); }
  void paint() {
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    pumpFor(50);
    view().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  }
  void command(UINT id) { frame->SendMessage(WM_COMMAND, id, 0); }
  int objectsOn(int32_t p) {
    quillora::Ptr<quillora::document::QuilloraPage> page = view().noteStorage()->getPageCopy(p);
    return page ? page->count() : -1;
  }
  // Pages at a small zoom, one under another, then annotation mode.
  void enterAnnotation() {
    view().zoom = 0.3f;
    view().zoomLayout = model::kSinglePage;
    view().buildRows();
    paint();
    if (!view().annotationMode()) command(CReaderPageView::kAnnotationCommand);
    pumpFor(400);  // the bar slides in
  }
  // A stroke on page p (from 0) from a third across and a third down its shown part, dx
  // and dy long in parts of the page's width and height; where it lies.
  bool strokeOn(int32_t p, double dx, double dy, StrokeSpan* span) {
    bool shown = false;
    for (const auto& e : view().visiblePages()) shown = shown || static_cast<int32_t>(e.info.page) == p;
    if (!shown) {
      // The move to the row ends before the pen comes down.
      view().selectRow(p);
      pumpFor(800);
      paint();
    }
    CRect client;
    view().GetClientRect(&client);
    for (const auto& e : view().visiblePages()) {
      if (static_cast<int32_t>(e.info.page) != p) continue;
      const model::Rect& r = e.info.rect;
      const int top = std::max<int>(r.top, 0), bottom = std::min<int>(r.bottom, client.bottom);
      POINT from = {r.left + r.width() / 3, top + (bottom - top) / 3};
      POINT to = {from.x + static_cast<LONG>(dx * r.width()), from.y + static_cast<LONG>(dy * r.height())};
      *span = StrokeSpan{p, double(from.x - r.left) / r.width(), double(from.y - r.top) / r.height(),
                         double(to.x - r.left) / r.width(), double(to.y - r.top) / r.height()};
      view().ClientToScreen(&from);
      view().ClientToScreen(&to);
      const int before = objectsOn(p);
      const bool ok = mouseStroke(from, to) && pumpUntil([&] { return objectsOn(p) == before + 1; });
      return ok;
    }
    return false;
  }
  // The file page with its strip.
  void showFilePage() {
    if (!frame->startPageShown()) command(CReaderFrame::kFileCommand);
    fileView().RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);
    pumpFor(100);
  }
  POINT buttonCentre(int index) {
    const RECT r = fileView().buttonRect(index);
    POINT at = {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    fileView().ClientToScreen(&at);
    return at;
  }
  bool click(POINT at) {
    const bool sent = sendInputs({mouseAt(at.x, at.y, 0), mouseAt(at.x, at.y, MOUSEEVENTF_LEFTDOWN),
                                  mouseAt(at.x, at.y, MOUSEEVENTF_LEFTUP)});
    pumpFor(150);
    return sent;
  }

  host::TestHost host;
  std::unique_ptr<CReaderFrame> frame;

 private:
  EngineDocumentSource engine_;
  const platform_windows::TouchEntryPoints touchPoints_ = platform_windows::TouchEntryPoints::resolve(nullptr, nullptr);
  ReaderDocumentSource* documents_;
};

}  // namespace reader::testsupport
