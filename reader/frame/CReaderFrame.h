// The reader's only top-level window: the start page or the document with its tool bar
// and side bar, the frame's own commands and their states, the DPI of the monitor it is
// on, dropped files, the host's messages, and the UI-thread end of the process's handler
// dispatcher (message 1276 and timer 21, as CDispatcherWnd). One per reader process,
// reached through currentReaderFrame(). UI thread only, except wake, setTimer and
// killTimer.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "classlib/wnd/CFrameWnd.h"
#include "main/view/OwnedWindowsKeeper.h"
#include "platform/Handler.h"
#include "platform_windows/host/SharedInterface.h"
#include "reader/bars/CReaderMenuBar.h"
#include "reader/bars/CReaderToolBar.h"
#include "reader/frame/CReaderFileView.h"
#include "reader/frame/CReaderPane.h"
#include "reader/frame/ReaderDocument.h"
#include "reader/pageview/CReaderPageView.h"
#include "reader/model/MruStateText.h"
#include "reader/model/ReaderMruStore.h"
#include "reader/render/RenderScheduler.h"
#include "reader/thumbs/CReaderSideBar.h"
#include "reader/thumbs/CReaderSideFloating.h"

namespace platform_windows {
class wDC;
}

namespace reader {

class FrameRenderer;

// GetDpiForMonitor's form; the frame asks for the effective DPI (type 0).
using DpiForMonitor = HRESULT(WINAPI*)(HMONITOR, int32_t dpiType, UINT* dpiX, UINT* dpiY);

struct ReaderFrameParts {
  SharedInterface* host = nullptr;            // not owned; may be null
  CProfile* profile = nullptr;                // not owned; "General" / "Language"
  ReaderDocumentSource* documents = nullptr;  // not owned; null: the stand-in
  DpiForMonitor dpiForMonitor = nullptr;      // null: the screen's LOGPIXELS
  // Each file's view state, the recent files and bookmarks (the start page's lists).
  model::ReaderMruStore* recentFiles = nullptr;  // not owned; null: no state kept, the start page lists nothing
  startpage::CoverSource* covers = nullptr;      // not owned; null: tiles without pictures
};

class CReaderFrame : public CFrameWnd, public quillora::Handler::HandlerDispatcher {
 public:
  static const wchar_t kClassName[];
  static const wchar_t kTitle[];                          // the title without a document
  static constexpr UINT kFrameResource = 1056;            // the title string and the accelerators
  static constexpr UINT kHandlerMessage = WM_USER + 252;  // lParam: the Handler
  static constexpr UINT_PTR kTimerId = 21;
  static constexpr UINT kHostCommand = 1524;  // wParam kReloadLanguage, lParam 1
  static constexpr WPARAM kReloadLanguage = 34365;

  static constexpr UINT kToolBarId = 0xE800;
  static constexpr UINT kSideBarId = 0xE805;
  static constexpr UINT kPageViewId = 0xE900;
  static constexpr UINT kFileViewId = 0xE901;
  static constexpr DWORD kToolBarStyle = 0x50008200;  // visible child, bottom, top border
  static constexpr DWORD kSideBarStyle = 0x40001400;  // hidden child, left, right border
  static constexpr DWORD kLeftBarAlign = 0x1400;
  static constexpr DWORD kRightBarAlign = 0x4100;

  enum Command : UINT {
    kFileCommand = 32803,
    kShowDocumentCommand = 32804,
    kFitHeightCommand = 32805,
    kToolBarCommand = 32802,
    kLeftPanelCommand = 32815,
    kRightPanelCommand = 32816,
    kPinPanelCommand = 32817,
    kEmphasisCommand = 32843,
    kAboutCommand = 57664,
  };

  class wDCThumbnail;  // ReaderCover.h

  explicit CReaderFrame(const ReaderFrameParts& parts);
  ~CReaderFrame() override;

  // Registers the class and creates the window (overlapped, no menu, hidden) with its
  // children from the frame resource. FALSE when the class or any child cannot be made.
  using CFrameWnd::LoadFrame;
  BOOL LoadFrame();

  // Opens the document at path and shows it: 1. On failure the start page is shown, the
  // user told "Can not open the file", the document open before (if any) stays, and 0.
  int OpenFile(const wchar_t* path);
  const CString& documentPath() const { return documentPath_; }
  const std::vector<PdfPageSize>& pageSizes() const { return pageSizes_; }
  bool startPageShown() const { return startPage_ != 0; }
  bool pinned() const { return pinned_ != 0; }

  // Writes the open document with its annotations (each annotated page's picture in the
  // "Quillora" layer) to target (CReaderFrameSave.cpp): 1, the annotations then count as
  // saved. 0 on any failure, which a notice has told; the open file is never a target.
  int saveAnnotatedPdf(const wchar_t* target);

  // Renders (CReaderFrameRender.cpp), UI thread. A finished render of the request, or
  // the closest finished one of the same page (approximate), or null; what is not
  // finished is queued for the drawing worker, which invalidates `key` when it is done.
  quillora::Ptr<platform_windows::wDC> requestRender(int32_t width, int32_t height, float page, int32_t x, int32_t y,
                                                     float zoom, int32_t rotation, HWND key, int32_t retention);
  quillora::Ptr<wDCThumbnail> requestFileCover(int32_t width, int32_t height, const wchar_t* path, HWND key);
  // At the end of each paint of `key`.
  void releaseUnusedRenders(HWND key);
  // When `key` detaches or closes.
  void cancelRenders(HWND key);
  // The page pictures' emphasis level (-7 to 7, clamped); a change redraws the pages.
  void setEmphasisLevel(int32_t level);
  int32_t emphasisLevel();
  render::RenderScheduler<platform_windows::wDC>& renderScheduler() { return *scheduler_; }

  // The view-state words of a file (CReaderFrameOpen.cpp): applied to the frame and the
  // page view, and collected and stored for the current document.
  void restoreViewState(const model::StateWords& words);
  void saveViewState();
  const model::StateWords& viewStateWords() const { return stateWords_; }

  // Places the children for what is shown: the start page alone, or the document with
  // its bars.
  void RecalcLayout(BOOL notify = TRUE) override;

  // The index panel: docked in the side bar, floating beside the frame, or hidden.
  void dockPanel(bool right);
  void floatPanel(bool right);
  void hidePanels();
  bool panelShownOn(bool right) const;

  CReaderPageView& pageView() { return pageView_; }
  CReaderFileView& fileView() { return fileView_; }
  CReaderMenuBar& menuBar() { return menuBar_; }
  CReaderToolBar& toolBar() { return toolBar_; }
  CReaderSideBar& sideBar() { return sideBar_; }
  CReaderSideFloating& sideFloating() { return floating_; }
  // The DPI of the window's monitor as last seen (0 until known).
  UINT windowDpiX() const { return windowDpiX_; }
  UINT windowDpiY() const { return windowDpiY_; }
  // The window's monitor changed its DPI to x, y: moves the normal rectangle and
  // rescales the children.
  void onDpiChanged(UINT x, UINT y);

  // The reader's dialogs, modal over the frame (CReaderFrameDialogs.cpp). The emphasis
  // dialog applies its level as it moves and puts the old one back on any end but OK;
  // the two questions give the answer after OK only.
  void showAboutDialog();
  void showEmphasisLevelDialog();
  bool askFirstPageNumber(int current, int* chosen);
  bool askBackgroundColor(COLORREF* chosen);

  // The handler dispatcher. Any thread.
  BOOL wake(quillora::Handler* handler) override;
  void setTimer(int ms) override;
  void killTimer() override;

  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

 protected:
  BOOL PreCreateWindow(CREATESTRUCTW& cs) override;
  // The windows the frame owns (the annotation bar, the floating panel, dialogs) are kept
  // above it before any other handling.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

  int OnCreate(LPCREATESTRUCTW cs);
  void OnDestroy();
  void OnClose();
  void OnSetFocus(HWND previous);
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void OnSysCommand(UINT id, LPARAM lParam);
  void OnWindowPosChanged(WINDOWPOS* pos);
  void OnSettingChange(UINT flags, LPCWSTR section);
  void OnDropFiles(HDROP drop);
  void OnMenuSelect(UINT item, UINT flags, HMENU menu);
  void OnNcCalcSize(BOOL calcValidRects, NCCALCSIZE_PARAMS* params);
  void OnTimer(UINT_PTR id);
  LRESULT OnHandlerMessage(WPARAM wParam, LPARAM lParam);
  LRESULT OnRefreshTimer(WPARAM wParam, LPARAM lParam);
  LRESULT OnHostCommand(WPARAM wParam, LPARAM lParam);
  // "Annotation" and the annotation bar's close: both switch annotation mode.
  void OnAnnotation();
  LRESULT OnAnnotationBarMessage(WPARAM wParam, LPARAM lParam);

  void OnFile();
  void OnUpdateFile(CCmdUI* ui);
  void OnShowDocument();
  void OnFitHeight();
  void OnUpdateFitHeight(CCmdUI* ui);
  void OnToolBar();
  void OnUpdateToolBar(CCmdUI* ui);
  void OnLeftPanel();
  void OnUpdateLeftPanel(CCmdUI* ui);
  void OnRightPanel();
  void OnUpdateRightPanel(CCmdUI* ui);
  void OnPinPanel();
  void OnAbout() { showAboutDialog(); }
  void OnEmphasisLevel() { showEmphasisLevelDialog(); }
  void OnUpdatePinPanel(CCmdUI* ui);

  DECLARE_MESSAGE_MAP()

 private:
  static constexpr UINT kRefreshTimerMessage = WM_APP + 1;

  void startRenders();
  void showSaveNotice(const CString& text);
  void showSaveFailure(int32_t code);
  void stopRenders();
  void reloadLanguage();
  void checkWindowDpi();
  void monitorDpi(HMONITOR monitor, UINT* x, UINT* y) const;
  void refreshMenuBar();
  // The page view's client on the screen, where the floating panel lies.
  void updatePanelArea();
  ReaderViewState barViewState() const;
  bool onWindowThread() const { return GetCurrentThreadId() == threadId_.load(); }

  // The .lnk target of path, or false after the error trace.
  static bool resolveShortcut(const std::wstring& path, std::wstring* target);

  ReaderFrameParts parts_;
  StandInDocumentSource standInDocuments_;
  std::unique_ptr<FrameRenderer> renderer_;
  std::unique_ptr<render::RenderScheduler<platform_windows::wDC>> scheduler_;  // uses renderer_
  std::unique_ptr<ReaderDocument> document_;  // swapped only while the worker takes nothing
  model::StateWords stateWords_{};            // of the current document; the page view's bits pass through
  std::vector<PdfPageSize> pageSizes_;
  UINT windowDpiX_ = 0;
  UINT windowDpiY_ = 0;
  UINT primaryDpiX_ = 96;
  UINT primaryDpiY_ = 96;
  CString documentPath_;
  CReaderMenuBar menuBar_;
  CReaderToolBar toolBar_;
  CReaderSideBar sideBar_;
  CReaderSideFloating floating_;
  CReaderFileView fileView_;
  CReaderPageView pageView_;
  main::view::OwnedWindowsKeeper ownedAbove_;
  int startPage_ = 1;
  int pinned_ = 0;
  bool floatingShown_ = false;                 // the floating panel is wanted (its window comes with the layout)
  UINT_PTR timerId_ = 0;                       // window thread only
  std::atomic<HWND> dispatchWindow_{nullptr};  // read by wake on any thread
  std::atomic<DWORD> threadId_{0};
};

// The process's frame: set by the reader's entry once made, cleared after its loop.
CReaderFrame* currentReaderFrame();
void setCurrentReaderFrame(CReaderFrame* frame);

}  // namespace reader
