/*
 * Ties the annotation view together: the desktop snapshot, a one-page note in memory, the drawing
 * road and the bar. Window messages go to the road first and to the view's own handling only if it
 * declines. Calls from the bar are split between the road, the note and the parent listener.
 * Creation and teardown depend on order, because the road and the bar hold pointers to each
 * other's surroundings.
 */
#include "main/view/CInstantEdit.h"

#include "classlib/CProfile.h"
#include "main/view/MainWndServices.h"
#include "main/view/SensorInstantMode.h"
#include "main/view/ViewHotkeys.h"
#include "platform/Log.h"

namespace main {
namespace view {

using quillora::Bytes;
using quillora::Ptr;

namespace {
constexpr float kPageWidth = 297.0f;
constexpr float kPageHeight = 210.0f;
constexpr float kA4Aspect = 0.7070707f;
}  // namespace

CInstantEdit::CInstantEdit(const platform_windows::TouchEntryPoints& entryPoints)
    : road_(this, AfxGetProfile().GetProfileInt(L"PalmSize", L"Use", 0) != 0 ? TRUE : FALSE, entryPoints) {}

CInstantEdit::~CInstantEdit() {
  // A view deleted with its window still open: the window goes first, so that the bar
  // (owned by the view's window) and the workers are let go in their order.
  if (GetSafeHwnd()) DestroyWindow();
  destroyBar();
}

// Fits the snapshot's aspect into a landscape A4 page. 1920 x 1080 has an aspect of 0.5625, below
// A4's, so the width stays 297 and the height becomes about 167. 1280 x 1024 has 0.8, so the
// height stays 210 and the width becomes 262.5. An empty snapshot gets the full page.
void CInstantEdit::pageSizeFor(int width, int height, float& pageWidth, float& pageHeight) {
  pageWidth = kPageWidth;
  pageHeight = kPageHeight;
  if (width <= 0 || height <= 0) return;
  const float aspect = static_cast<float>(height) / static_cast<float>(width);
  if (aspect >= kA4Aspect) {
    pageWidth = kPageHeight / aspect;
  } else {
    pageHeight = aspect * kPageWidth;
  }
}

BOOL CInstantEdit::create(const platform_windows::CVkBitmap& snapshot, CWnd* parent,
                          quillora::view::controlbar::ControlBar::Listener* parentListener,
                          quillora::dataspace::UserInfo* user, BOOL cropMode, float scale) {
  scale_ = scale;
  parentListener_ = parentListener;
  const int width = snapshot.width(), height = snapshot.height();
  float pageWidth, pageHeight;
  pageSizeFor(width, height, pageWidth, pageHeight);
  desktop_ = quillora::bitmap::wBitmap32::create(width, height);
  if (desktop_ && snapshot.bits() && snapshot.bitsPerPixel() == 32) {
    // The stride is in bytes and is divided by 4 to count pixels.
    desktop_->copyPixelsFlipped(height, snapshot.stride() / 4, width, reinterpret_cast<const uint32_t*>(snapshot.bits()),
                                TRUE);
  }
  cropMode_ = cropMode;
  // The note must exist before CreateEx below: WM_CREATE arrives during that call, and OnCreate
  // hands archive_ and channel_ to the road. The scale and crop mode are set earlier for the same
  // reason, as createBar reads them.
  storage_ = new quillora::dataspace::StorageMemory(user, pageWidth, pageHeight, 6.4646463f, 0, 0, 0, 0, 1, 0);
  channel_ = new quillora::dataspace::DirectBinaryIO(storage_);
  archive_ = new quillora::document::QuilloraArchive(channel_);

  RECT area = {0, 0, 0, 0};
  if (parent && parent->GetSafeHwnd()) parent->GetClientRect(&area);
  const CString className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  return CreateEx(0, className, L"", WS_CHILD | WS_VISIBLE, area, parent, 0);
}

LRESULT CInstantEdit::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT result = 0;
  // A message the road takes ends here, so the cases below see only what it declines.
  if (road_.handleMessage(message, wParam, lParam, &result)) return result;
  switch (message) {
    case WM_CREATE:
      if (CWnd::WindowProc(message, wParam, lParam) == -1) return -1;
      return OnCreate();
    case WM_DESTROY:
      CWnd::WindowProc(message, wParam, lParam);
      OnDestroy();
      return 0;
    case WM_SIZE:
      result = CWnd::WindowProc(message, wParam, lParam);
      OnSize(static_cast<int16_t>(LOWORD(lParam)), static_cast<int16_t>(HIWORD(lParam)));
      return result;
    case WM_MOUSEACTIVATE:
      raiseBar();
      return CWnd::WindowProc(message, wParam, lParam);
    case WM_COMMAND:
      if (OnCommandId(LOWORD(wParam))) return 0;
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CWnd::WindowProc(message, wParam, lParam);
  }
}

bool CInstantEdit::OnCommandId(UINT id) {
  // The bar is asked first, so the view's own undo, redo and exit apply only to what the bar
  // leaves or when there is no bar.
  if (m_controlBar && m_controlBar->handleCommand(id)) return true;
  switch (id) {
    case kExitCommand:
      action(1);
      return true;
    case kUndoCommand:
      action(101);
      return true;
    case kRedoCommand:
      action(102);
      return true;
    default:
      return false;
  }
}

int CInstantEdit::OnCreate() {
  // The road gets its window and note before the bar exists, so that a call the bar makes while
  // being created finds it ready.
  road_.onCreate(GetSafeHwnd(), archive_, channel_);
  createBar();
  return 0;
}

void CInstantEdit::OnDestroy() {
  // Owned windows go before their owner, and the bar stops calling the view first.
  destroyBar();
  road_.onDestroy();
}

void CInstantEdit::OnSize(int cx, int cy) {
  if (!m_controlBar || !m_controlBar->GetSafeHwnd()) return;
  RECT window;
  // The bar is a popup and is placed in screen coordinates, while cx and cy are the view's client
  // size.
  GetWindowRect(&window);
  m_controlBar->setBounds(window.left, window.top, cx, cy);
}

void CInstantEdit::createBar() {
  m_controlBar = std::make_unique<CInstantModeControlBar>(this, scale_, cropMode_);
  // Only a starting size: OnSize gives the bar the view's bounds.
  const RECT cell = {0, 0, 1, 1};
  if (!m_controlBar->create(this, cell)) {
    quillora::logError(QX_HERE, "QX", "CInstantEdit - no bar window");
    m_controlBar.reset();
  }
}

void CInstantEdit::destroyBar() {
  if (!m_controlBar) return;
  // The bar's window first: it tells the view it is gone (setControlBar(null)).
  if (m_controlBar->GetSafeHwnd()) m_controlBar->DestroyWindow();
  // Repeated here for a bar whose window is already gone or was never made: the road must not keep
  // a pointer to the object deleted next.
  road_.setListenerBar(nullptr);
  m_controlBar.reset();
}

void CInstantEdit::raiseBar() {
  if (m_controlBar) m_controlBar->raiseAboveOwner();
}

// ---- ControlBar::Listener ----

void CInstantEdit::setControlBar(quillora::view::controlbar::ControlBar* bar) { road_.setListenerBar(bar); }

// The result must not be null. One meant for a note page waits in notePicture_ until the group
// fetches it with takeNotePicture; others go straight to the main window.
void CInstantEdit::cropped(quillora::Ptr<quillora::stroke::StrokePictureParam> result) {
  using quillora::stroke::StrokePictureParam;
  if (result->action == StrokePictureParam::kCurrentPage || result->action == StrokePictureParam::kNewPage) {
    notePicture_ = std::move(result);
    // The group that takes the picture deletes this view: nothing of it is touched after.
    if (parentListener_) parentListener_->action(10);
    return;
  }
  notePicture_ = nullptr;
  // Applied before action 1, which closes the group and with it this view.
  if (MainWndServices* wnd = mainWnd()) wnd->applyCropResult(result.get());
  if (parentListener_) parentListener_->action(1);
}

void CInstantEdit::action(int32_t code) {
  switch (code) {
    case 101:
      road_.undo();
      return;
    case 102:
      road_.redo();
      return;
    case 111:
      road_.clearPage();
      return;
    default:
      if (parentListener_) parentListener_->action(code);
      return;
  }
}

void CInstantEdit::toolChanged(const Bytes& toolId, const Bytes& lineInfo) {
  // An empty value means that part did not change, so the road keeps what it has. The parent
  // listener is told of both either way.
  if (lineInfo.size() > 0) road_.setLineInfo(lineInfo);
  if (toolId.size() > 0) road_.setTool(toolId);
  if (parentListener_) parentListener_->toolChanged(toolId, lineInfo);
}

void CInstantEdit::saveToolsInfo(const Bytes& blob) {
  // There is no archive before create has run, and the list is then dropped.
  if (archive_) archive_->setToolsInfo(blob);
}

void CInstantEdit::setInputMode(int32_t mode, BOOL apply) { road_.setInputMode(mode, apply); }

void CInstantEdit::setScale(float palmSize) { road_.setScale(palmSize); }

int32_t CInstantEdit::query(int32_t what) {
  const int32_t answer = road_.query(what);
  // A negative answer means the road does not know the question. It then goes to the parent
  // listener, and without one the answer is 0.
  if (answer >= 0) return answer;
  return parentListener_ ? parentListener_->query(what) : 0;
}

void CInstantEdit::installHotkeys() {
  installKeyTable();
  enterSensorInstantMode(mainWnd());
}

void CInstantEdit::installKeyTable() { installViewHotkeys(annotationHotkeys(AfxGetProfile()), AfxGetProfile(), "QX"); }

}  // namespace view
}  // namespace main
