/*
 * Puts up the window of one screen and runs what it shows: an annotation view on a copy of the
 * desktop, or note pages with a document bar. create makes one kind of view, and later calls find
 * it by testing which pointers are set. Bar events arrive through MainListener; its actions go to
 * Main_ControlBar_action, which offers the code to the page views before its own table.
 * cropToNotePage swaps an annotation for note pages inside the living window. The note pages share
 * m_archive, which openNoteChannel must set before a page view is created. OnDestroy takes the
 * views down while the window still exists, and the destructor clears what is left.
 */
#include "main/view/CMainViewGroup.h"

#include <algorithm>
#include <cmath>

#include "main/view/EndBarAndView.h"
#include "main/view/BackgroundPictureFile.h"
#include "main/view/MainWndServices.h"
#include "platform/Log.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform_windows/text/LanguageText.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace main {
namespace view {

namespace {
constexpr WORD kGroupIcon = 1001;
}

CMainViewGroup::CMainViewGroup(quillora::dataspace::UserInfo* user) : user_(user) {}

// Also serves an object whose window was never made, so OnDestroy may not have run. After a normal
// end the pointers OnDestroy nulled make these deletes do nothing. The views go before the archive
// that the page views were created on.
CMainViewGroup::~CMainViewGroup() {
  delete m_instantEdit;
  m_instantEdit = nullptr;
  delete m_pageEdit;
  m_pageEdit = nullptr;
  delete m_mainControlBar;
  m_mainControlBar = nullptr;
  destroyWindowed();
  m_archive = nullptr;
}

// The two branches meet at 720, where 1012.5 / 720 is 1.40625, so the scale does not jump. A 1920
// x 1080 monitor gives 1012.5 / 1080 = 0.9375. A zero or negative side takes the constant branch,
// so there is no division by zero.
float CMainViewGroup::barScale(int32_t width, int32_t height) {
  const int32_t shorter = std::min(width, height);
  return shorter > 720 ? static_cast<float>(1012.5 / shorter) : 1.40625f;
}

// For 1920 x 1080 at 96 DPI this is 0.9375 * 0.05 = 0.046875; at 144 DPI it is half as much again,
// 0.0703125. The cast to unsigned means that dpiY must not be negative, or the scale becomes huge.
float CMainViewGroup::groupScale(int32_t width, int32_t height, int32_t dpiY) {
  return static_cast<float>(barScale(width, height) * 0.05 * static_cast<uint32_t>(dpiY) / 96.0);
}

BOOL CMainViewGroup::create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
                            int32_t dpiY) {
  (void)dpiX;
  if (type != kAnnotation && type != kCrop && type != kFullScreenNote && type != kWindowedNote) {
    quillora::logError(QX_HERE, "QX", "CMainViewGroup::create - type %d not built", type);
    return FALSE;
  }
  const int width = right - left, height = bottom - top;
  if (width <= 0 || height <= 0) return FALSE;
  // The snapshot first: the group must not be in it.
  platform_windows::CVkBitmap snapshot;
  // The note types do not use the snapshot, so they skip the copy and leave the bitmap empty.
  if (type != kFullScreenNote && type != kWindowedNote) {
    if (!snapshot.create(32, width, height)) return FALSE;
    HDC screen = GetWindowDC(nullptr);
    // left and top are screen coordinates: a monitor that starts at 1920 is read from x = 1920 and
    // lands at 0, 0 of the bitmap.
    BitBlt(snapshot.dc(), 0, 0, width, height, screen, left, top, SRCCOPY);
    ReleaseDC(nullptr, screen);
    // GDI may hold drawing calls back in a batch; the flush completes the copy before the pixels
    // are used and before the group's window appears.
    GdiFlush();
  }

  const RECT area = {left, top, right, bottom};
  const CString className = AfxRegisterWndClass(CS_VREDRAW | CS_HREDRAW, LoadCursorW(nullptr, IDC_ARROW),
                                                static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  const bool windowed = type == kWindowedNote;
  // The windowed note gets an ordinary resizable frame inside the monitor. The other types are a
  // topmost popup over the whole area, and the tool window style keeps that popup off the taskbar.
  if (!CreateEx(windowed ? WS_EX_WINDOWEDGE | WS_EX_CLIENTEDGE : WS_EX_TOOLWINDOW | WS_EX_TOPMOST, className,
                L"Quillora3", windowed ? WS_OVERLAPPEDWINDOW : WS_POPUP, windowed ? windowedRect(area) : area, nullptr,
                0)) {
    return FALSE;
  }
  if (HICON icon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(kGroupIcon))) {
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
  }
  // Must be set before a view is made, since the views and bars below receive it in their
  // constructor or create. It comes from the monitor's full size, for the smaller windowed frame
  // too.
  m_barScale = groupScale(width, height, dpiY);

  bool made;
  if (type == kWindowedNote) {
    made = createWindowedDocument();
  } else if (type == kFullScreenNote) {
    made = createDocument();
  } else {
    m_instantEdit = newInstantEdit();
    made = m_instantEdit->create(snapshot, this, &m_instantEditListener, user_, type == kCrop, m_barScale) != FALSE;
  }
  if (!made) {
    // A group without its view would cover the screen and take no input: it goes again.
    failedCreate_ = true;
    DestroyWindow();
    failedCreate_ = false;
    return FALSE;
  }
  snapshot.release();
  // The view's keys before the group shows and comes to the front: a key pressed as soon
  // as it is there would else meet the idle screen's table, which has no Esc.
  installKeyTable();
  ShowWindow(SW_SHOW);
  SetForegroundWindow();
  return TRUE;
}

// On success m_archive is replaced by a new archive on the channel; on failure it keeps its former
// value. Callers must take null as the end of their attempt, because a page view needs both the
// channel and the archive.
quillora::Ptr<quillora::dataspace::DirectBinaryIO> CMainViewGroup::openNoteChannel() {
  MainWndServices* wnd = mainWnd();
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel = wnd ? wnd->getDirectBinaryIO(FALSE) : nullptr;
  // Without a channel nothing drawn could be stored: no document mode rather than one
  // that loses every stroke.
  if (!channel) {
    quillora::logError(QX_HERE, "QX", "CMainViewGroup - no channel to the note store");
    return nullptr;
  }
  m_archive = new quillora::document::QuilloraArchive(channel);
  return channel;
}

// A recorder id of 0 means that the screen has no recorder. Both the group and the id must match,
// so a recording on another group's screen gives FALSE, as does a missing main window.
BOOL CMainViewGroup::recordingHere() const {
  MainWndServices* wnd = mainWnd();
  BOOL here = FALSE;
  if (wnd) {
    for (int32_t i = 0; i < wnd->screenCount(); ++i) {
      const ScreenInfo info = wnd->screen(i);
      if (info.group == this && info.recorderId != 0) here = TRUE;
    }
  }
  return here;
}

bool CMainViewGroup::createDocument() { return createDocument(openNoteChannel(), CPageEdit::InitialPicture()); }

// A false result can leave m_pageEdit allocated. The callers then end the group's window, by
// DestroyWindow in create or a posted WM_CLOSE in cropToNotePage, and the view is cleared up on
// that road. A bar that cannot be made still counts as success.
bool CMainViewGroup::createDocument(quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel,
                                    CPageEdit::InitialPicture initial) {
  if (!channel) return false;
  m_pageEdit = newPageEdit(m_barScale);
  // Goes before create, so that the picture is already waiting when the first page arrives.
  m_pageEdit->setInitialPicture(std::move(initial));
  if (!m_pageEdit->create(m_archive, channel, this)) return false;
  m_mainControlBar = new CMainControlBar(&m_mainListener, m_barScale);
  if (!m_mainControlBar->create(this)) {
    quillora::logError(QX_HERE, "QX", "CMainViewGroup - no document bar window");
    delete m_mainControlBar;
    m_mainControlBar = nullptr;
    return true;  // the page view still draws
  }
  RECT window;
  GetWindowRect(&window);
  // Has to follow the making of the bar, as setRecordingState passes over a null one. A recording
  // may already run on this screen when the bar appears, for instance after a crop, so the flag is
  // looked up rather than taken as FALSE.
  setRecordingState(0, 0, recordingHere());
  m_mainControlBar->setBounds(window.left, window.top, window.right - window.left, window.bottom - window.top);
  return true;
}

LRESULT CMainViewGroup::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_GETMINMAXINFO:
      OnGetMinMaxInfo(reinterpret_cast<MINMAXINFO*>(lParam));
      return CWnd::WindowProc(message, wParam, lParam);
    default:
      return CViewGroup::WindowProc(message, wParam, lParam);
  }
}

bool CMainViewGroup::routeCommand(UINT id) {
  // A view or bar object can exist without a window, so both are tested before it is offered a
  // command.
  const auto open = [](CWnd* window) { return window && window->GetSafeHwnd(); };
  if (open(m_mainControlBar) && m_mainControlBar->handleCommand(id)) return true;
  if (open(m_mainWindowControlBar) && m_mainWindowControlBar->handleCommand(id)) return true;
  if (open(m_pageEdit) && m_pageEdit->handleCommand(id)) return true;
  if (open(m_pageEditWindow) && m_pageEditWindow->handleCommand(id)) return true;
  return open(m_instantEdit) && m_instantEdit->handleCommand(id);
}

BOOL CMainViewGroup::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  // A query for a handler (handlerInfo set) must not carry the command out.
  if (code == CN_COMMAND && !handlerInfo && routeCommand(id)) return TRUE;
  return CViewGroup::OnCmdMsg(id, code, extra, handlerInfo);
}

// The annotation view's window is destroyed before its object. The archive is let go after both
// page views have been ended, since they were created on it.
void CMainViewGroup::OnDestroy() {
  if (m_instantEdit) {
    if (m_instantEdit->GetSafeHwnd()) m_instantEdit->DestroyWindow();
    delete m_instantEdit;
    m_instantEdit = nullptr;
  }
  endBarAndView(m_mainControlBar, m_pageEdit);
  destroyWindowed();
  m_archive = nullptr;
  delete m_mainControlBar;
  m_mainControlBar = nullptr;
}

// The views fill the client area, so they move to 0, 0 at the new size. The full-screen bar is not
// moved here, its bounds being set in createDocument; the windowed bar follows the frame.
void CMainViewGroup::OnSize(int cx, int cy) {
  if (m_instantEdit && m_instantEdit->GetSafeHwnd()) m_instantEdit->MoveWindow(0, 0, cx, cy, TRUE);
  if (m_pageEdit && m_pageEdit->GetSafeHwnd()) m_pageEdit->MoveWindow(0, 0, cx, cy, TRUE);
  if (m_pageEditWindow && m_pageEditWindow->GetSafeHwnd()) m_pageEditWindow->MoveWindow(0, 0, cx, cy, TRUE);
  placeWindowedBar();
}

void CMainViewGroup::PostNcDestroy() {
  if (failedCreate_) return;
  CViewGroup::PostNcDestroy();
}

int32_t CMainViewGroup::handleAction(int32_t code) {
  switch (code) {
    case 1:
      // Posted, not sent: this call can come from the annotation view through its listener, and
      // closing at once would delete the view and the group while their methods are still running.
      PostMessage(WM_CLOSE, 0, 0);
      return 1;
    case 10:
      cropToNotePage();
      return 1;
    default:
      return 0;
  }
}

void CMainViewGroup::cropToNotePage() {
  // Once a page view exists, a repeated request does nothing.
  if (!m_instantEdit || m_pageEdit) return;
  quillora::Ptr<quillora::stroke::StrokePictureParam> note = m_instantEdit->takeNotePicture();
  if (!note || !note->picture) return;
  // The channel is asked for before the annotation goes: refused, the annotation stays
  // as it was, with its crop tool waiting for the next drag, rather than being lost with
  // the picture.
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel = openNoteChannel();
  if (!channel) {
    m_instantEdit->road().renewCropStroke();
    return;
  }
  CPageEdit::InitialPicture initial;
  initial.x = note->left;
  initial.y = note->top;
  initial.kind = note->action;
  initial.picture = note->picture;
  // The picture's data now sits in initial, so the note is let go before the view that supplied it
  // is destroyed.
  note = nullptr;
  if (m_instantEdit->GetSafeHwnd()) m_instantEdit->DestroyWindow();
  delete m_instantEdit;
  m_instantEdit = nullptr;
  if (!createDocument(channel, std::move(initial))) {
    // The annotation is already gone, so there is nothing to fall back on and the group closes.
    PostMessage(WM_CLOSE, 0, 0);
    return;
  }
  // The annotation's keys went with its view. m_pageEdit is now set, so this installs the page
  // view's, and the main window learns of document mode after that.
  installHotkeys();
  if (MainWndServices* wnd = mainWnd()) wnd->enterDocumentMode(this);
}

void CMainViewGroup::updateViewStyle() {
  if (m_mainControlBar) m_mainControlBar->reloadTools();
  if (m_pageEdit) m_pageEdit->updateViewStyle();
  if (m_mainWindowControlBar) m_mainWindowControlBar->reloadTools();
  if (m_pageEditWindow) m_pageEditWindow->updateViewStyle();
  if (!m_instantEdit || !m_instantEdit->GetSafeHwnd()) return;
  m_instantEdit->Invalidate(TRUE);
  if (CInstantModeControlBar* bar = m_instantEdit->controlBar()) bar->updateViewStyle();
}

void CMainViewGroup::setBackgroundImage(const wchar_t* imageFile) {
  CPageEdit* view = m_pageEdit ? m_pageEdit : m_pageEditWindow;
  if (!view) return;
  if (quillora::Ptr<quillora::bitmap::wBitmap32> picture = readBackgroundPicture(imageFile)) {
    view->addBackgroundPage(picture);
  }
}

void CMainViewGroup::remoteAction(int32_t code) {
  if (m_mainControlBar) {
    if (code != 0) m_mainListener.action(code);
    // The action may have closed the group's views; the bar goes only with the window.
    if (code == 111 && m_mainControlBar) m_mainControlBar->applyToolsInfo(m_mainControlBar->toolsHeader());
    return;
  }
  // A windowed group ends here, so remote codes do nothing to it. A full-screen note whose bar
  // could not be made ends here too, as it has no annotation view.
  if (m_pageEditWindow || !m_instantEdit || !m_instantEdit->GetSafeHwnd()) return;
  switch (code) {
    case 1:
    case 12:
      m_instantEdit->PostMessage(WM_COMMAND, CInstantEdit::kExitCommand, 0);
      return;
    case 101:
    case 102:
      m_instantEdit->action(code);
      return;
    default:
      // Only closing and the history are the app's to ask of an annotation.
      return;
  }
}

CInstantModeControlBar* CMainViewGroup::annotationBar() const {
  return m_instantEdit && m_instantEdit->GetSafeHwnd() ? m_instantEdit->controlBar() : nullptr;
}

int32_t CMainViewGroup::setRemotePen(int32_t penCode, int32_t colour, int32_t level) {
  if (m_mainControlBar) return m_mainControlBar->setRemotePen(penCode, colour, level);
  if (CInstantModeControlBar* bar = annotationBar()) return bar->setRemotePen(penCode, colour, level);
  return 0;
}

int32_t CMainViewGroup::getRemotePen() {
  if (m_mainControlBar) return m_mainControlBar->getRemotePen();
  if (CInstantModeControlBar* bar = annotationBar()) return bar->getRemotePen();
  return 0;
}

void CMainViewGroup::newNote() {
  if (m_archive) m_archive->newDocument();
}

// Takes the same road as the bar's own close action, so the page view sees code 12 first and may
// handle it before WM_CLOSE is posted. Without the full-screen bar nothing happens.
void CMainViewGroup::requestClose() {
  if (m_mainControlBar) m_mainListener.action(12);
}

// SendMessage returns after the close has been handled, and by then the group may have deleted
// itself. The answer is therefore kept in a local, and no member may be touched after the send.
BOOL CMainViewGroup::closeGroup() {
  const BOOL open = m_pageEdit && m_pageEdit->GetSafeHwnd() ? TRUE : FALSE;
  if (open) SendMessage(WM_CLOSE, 0, 0);
  return open;
}

void CMainViewGroup::setRecordingState(int32_t stateWord, DWORD changeTick, BOOL recordingHere) {
  // A tick above 2147483647 turns negative in the cast but keeps its 32 bits, so differences must
  // be taken as unsigned.
  if (m_mainControlBar) m_mainControlBar->setRecordState(stateWord, static_cast<int32_t>(changeTick), recordingHere);
  if (m_mainWindowControlBar) {
    m_mainWindowControlBar->setRecordState(stateWord, static_cast<int32_t>(changeTick), recordingHere);
  }
}

void CMainViewGroup::Main_ControlBar_action(int32_t code) {
  // A nonzero result means that the view has handled the code. The table below, undo and redo
  // included, is reached when the view answered 0 or there is none.
  if (m_pageEdit && m_pageEdit->doAction(code) != 0) return;
  if (m_pageEditWindow && m_pageEditWindow->doAction(code) != 0) return;
  MainWndServices* wnd = mainWnd();
  RECT window = {0, 0, 0, 0};
  if (GetSafeHwnd()) GetWindowRect(&window);
  switch (code) {
    case 12:
      PostMessage(WM_CLOSE, 0, 0);
      return;
    case 18:
      // The close waits in the queue. If the dialog runs a message loop, the group can be
      // destroyed inside it, so the rectangle is a local copy taken beforehand and nothing after
      // the dialog touches a member. The print and database actions below follow the same pattern.
      PostMessage(WM_CLOSE, 0, 0);
      if (wnd) wnd->showSettingDialog(&window);
      return;
    case 24:
      if (!wnd) return;
      // An existing recorder is controlled instead of a second one being started. Otherwise the
      // area of this group's window is recorded, and the new id is stored against the group, where
      // recordingHere can find it.
      if (const int32_t id = wnd->getScreenRecorder(nullptr)) {
        wnd->controlRecorder(id, 0);
      } else {
        const int32_t started = wnd->startRecorder(window.left, window.top, window.right - window.left,
                                                   window.bottom - window.top, wnd->makeRecordingFileName());
        wnd->setScreenRecorder(started, this);
      }
      return;
    case 25:
      if (wnd) wnd->controlRecorder(wnd->getScreenRecorder(nullptr), 1);
      return;
    case 26:
      if (!wnd) return;
      wnd->controlRecorder(wnd->getScreenRecorder(nullptr), 2);
      // The recorded screen may belong to another group, so the id is cleared on the group found,
      // not on this one. With three screens and a recorder on index 1, the search passes 2, clears
      // 1 and stops.
      for (int32_t i = wnd->screenCount() - 1; i >= 0; --i) {
        const ScreenInfo info = wnd->screen(i);
        if (info.recorderId != 0) {
          wnd->setScreenRecorder(0, info.group);
          break;
        }
      }
      return;
    case 32: {
      if (!wnd) return;
      CString text = platform_windows::GetText(L"Note", L"NT_MAKENEWNT");
      // An empty text or the key handed back unchanged counts as no translation, and the English
      // text is used.
      if (text.IsEmpty() || text == CString(L"NT_MAKENEWNT")) {
        text = L"You may loose unsaved data in this note.\nAre you sure you want to create a new one?";
      }
      wnd->askToConfirm(text, MainWndServices::kMakeThisNoteNew);
      return;
    }
    case 41:
    case 42:
      PostMessage(WM_CLOSE, 0, 0);
      if (wnd) wnd->showNotePrintDialog(&window, code == 41 ? TRUE : FALSE);
      return;
    case 43:
      PostMessage(WM_CLOSE, 0, 0);
      if (wnd) wnd->showDatabaseDialog(&window);
      return;
    case 101:
      if (m_archive && m_archive->canUndo()) m_archive->moveInHistory(-1);
      return;
    case 102:
      if (m_archive && m_archive->canRedo()) m_archive->moveInHistory(+1);
      return;
    default:
      quillora::logError(QX_HERE, "QX", "CMainViewGroup::Main_ControlBar_action  Unknown act %d", code);
      return;
  }
}

// ---- MainListener ----

void CMainViewGroup::MainListener::setControlBar(quillora::view::controlbar::ControlBar* bar) {
  if (group_->m_pageEdit) group_->m_pageEdit->setControlBar(bar);
  if (group_->m_pageEditWindow) group_->m_pageEditWindow->setControlBar(bar);
}

// An empty toolId or lineInfo means no change to that part, so a new line setting can arrive alone
// and leave the tool as it was.
void CMainViewGroup::MainListener::toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo) {
  CPageEdit* views[] = {group_->m_pageEdit, group_->m_pageEditWindow};
  for (CPageEdit* view : views) {
    if (!view) continue;
    if (toolId.size() > 0) view->setTool(toolId);
    if (lineInfo.size() > 0) view->setLineInfo(lineInfo);
  }
}

void CMainViewGroup::MainListener::saveToolsInfo(const quillora::Bytes& blob) {
  if (group_->m_archive) group_->m_archive->setToolsInfo(blob);
}

void CMainViewGroup::MainListener::setInputMode(int32_t mode, BOOL apply) {
  if (group_->m_pageEdit) {
    // The log shows the low byte, while the view gets the full value: mode 0x102 is logged as 2.
    quillora::logInfo(QX_HERE, "InputDisposer", "mode=%x", mode & 0xFF);
    group_->m_pageEdit->road().setInputMode(mode, apply);
  }
  if (group_->m_pageEditWindow) {
    quillora::logInfo(QX_HERE, "InputDisposer", "mode=%x", mode & 0xFF);
    group_->m_pageEditWindow->road().setInputMode(mode, apply);
  }
}

// One receiver gets the size: a view's road if there is a view, else the archive directly, so that
// the setting is not lost.
void CMainViewGroup::MainListener::setScale(float palmSize) {
  if (group_->m_pageEdit) {
    group_->m_pageEdit->road().setScale(palmSize);
  } else if (group_->m_pageEditWindow) {
    group_->m_pageEditWindow->road().setScale(palmSize);
  } else if (group_->m_archive) {
    group_->m_archive->setPalmSize(palmSize);
  }
}

int32_t CMainViewGroup::MainListener::query(int32_t what) {
  quillora::document::QuilloraArchive* archive = group_->m_archive.get();
  CPageEdit* view = group_->m_pageEdit ? group_->m_pageEdit : group_->m_pageEditWindow;
  switch (what) {
    case 1:
      return archive && archive->canUndo() ? 1 : 0;
    case 2:
      return archive && archive->canRedo() ? 1 : 0;
    case 3:
      // For an even zoom the determinant is the square of the scale, so the root gives the scale
      // back, in thousandths: a zoom of 1.5 has determinant 2.25 and answers 1500. The cast drops
      // the fraction.
      return view ? static_cast<int32_t>(std::sqrt(view->road().viewMatrix().determinant()) * 1000.0f) : 1;
    case 4:
      return view ? view->selectionFlags() : 0;
    case 40:
      return view && view->pageCount() > 1 ? 1 : 0;
    default:
      return 0;
  }
}

// Keep the order of the tests the same as in installHotkeys. create uses this method and
// cropToNotePage the other, and both must settle on the same view.
void CMainViewGroup::installKeyTable() {
  if (m_pageEdit) {
    m_pageEdit->installKeyTable();
  } else if (m_instantEdit) {
    m_instantEdit->installKeyTable();
  } else if (m_pageEditWindow) {
    m_pageEditWindow->installKeyTable();
  }
}

void CMainViewGroup::installHotkeys() {
  if (m_pageEdit) {
    m_pageEdit->installHotkeys();
  } else if (m_instantEdit) {
    m_instantEdit->installHotkeys();
  } else if (m_pageEditWindow) {
    m_pageEditWindow->installHotkeys();
  }
}

}  // namespace view
}  // namespace main
