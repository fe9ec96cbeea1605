// The view group of one screen in annotation or crop mode: a topmost window over the
// monitor that shows the annotation view on a snapshot of the desktop taken before the
// group appeared; or, in full-screen note mode, the page view on the note store with the
// document bar, whose actions the group dispatches.
//
// UI thread only. Owns itself once its window exists: destroying the window deletes it
// (and tells the main window).
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/view/CInstantEdit.h"
#include "main/view/CMainControlBar.h"
#include "main/view/CMainWindowControlBar.h"
#include "main/view/CPageEdit.h"
#include "main/view/CPageEditWindow.h"
#include "platform/archive/QuilloraArchive.h"
#include "main/view/CViewGroup.h"
#include "platform/dataspace/UserInfo.h"

namespace main {
namespace view {

class CMainViewGroup : public CViewGroup {
 public:
  static constexpr float kInitialScale = 0.05f;

  // user (not owned, outlives the group): the per-user values the annotation's note uses.
  explicit CMainViewGroup(quillora::dataspace::UserInfo* user);
  ~CMainViewGroup() override;

  // Types 0 (annotation), 1 (crop), 2 (full-screen note pages) and 3 (windowed note
  // pages). FALSE when the snapshot, the window, the view or (types 2 and 3) a channel to
  // the note store cannot be made;
  // the window is then destroyed again and the object stays the caller's.
  BOOL create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
              int32_t dpiY) override;
  // 1: close the group; 10: the annotation's crop becomes a note page.
  int32_t handleAction(int32_t code) override;
  void updateViewStyle() override;
  // The picture file on a new page after the current one of the page view; ignored
  // without a page view and for a file that cannot be read or is outside the limits.
  void setBackgroundImage(const wchar_t* imageFile) override;
  // Remote codes: with the full-screen bar, its listener's action (111 then re-applies the
  // bar's header); on an annotation, 1 and 12 close, 101 and 102 step the view's history,
  // anything else is ignored.
  void remoteAction(int32_t code) override;
  // The full-screen bar's remote pen, else the annotation bar's; 0 without either.
  int32_t setRemotePen(int32_t penCode, int32_t colour, int32_t level) override;
  int32_t getRemotePen() override;
  void newNote() override;
  void requestClose() override;
  BOOL closeGroup() override;
  void setRecordingState(int32_t stateWord, DWORD changeTick, BOOL recordingHere) override;
  // The page view's hot keys and sensor mode, else the annotation view's, else the
  // windowed page view's; nothing without a view.
  void installHotkeys() override;

  // A document bar's action: first the page view's, then the group's table.
  void Main_ControlBar_action(int32_t code);

  // The main window's road for hot-key commands: offered to the bars and views (see
  // routeCommand), then to the window's own map.
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;

  // The bar scale of a monitor of that size: 1012.5 / the shorter side above 720, else
  // 1.40625.
  static float barScale(int32_t width, int32_t height);
  // The group's scale at that DPI.
  static float groupScale(int32_t width, int32_t height, int32_t dpiY);

  float barScaleValue() const { return m_barScale; }
  CInstantEdit* instantEdit() const { return m_instantEdit; }
  CPageEdit* pageEdit() const { return m_pageEdit; }
  CMainControlBar* mainControlBar() const { return m_mainControlBar; }
  quillora::document::QuilloraArchive* archive() const { return m_archive.get(); }
  CPageEditWindow* pageEditWindow() const { return m_pageEditWindow; }
  CMainWindowControlBar* mainWindowControlBar() const { return m_mainWindowControlBar; }

  // Windowed note pages: the frame is the monitor shrunk by a fifth of its size on each
  // side, and cannot be tracked smaller than 0.4 of the monitor's width at its aspect.
  static RECT windowedRect(const RECT& monitor);
  static SIZE windowedMinTrack(int32_t monitorWidth, int32_t monitorHeight);
  // The windowed bar's band share of the frame's shorter side on the frame's monitor
  // (the monitor's bar scale x 0.05 x 96 / 44); the group's scale when there is no monitor.
  float monitorBarScale() const;

  // The view's parent listener: only actions reach the group.
  class InstantEditListener : public quillora::view::controlbar::ControlBar::Listener {
   public:
    explicit InstantEditListener(CMainViewGroup* group) : group_(group) {}
    void setControlBar(quillora::view::controlbar::ControlBar*) override {}
    void action(int32_t code) override { group_->handleAction(code); }
    void toolChanged(const quillora::Bytes&, const quillora::Bytes&) override {}
    void saveToolsInfo(const quillora::Bytes&) override {}
    void setInputMode(int32_t, BOOL) override {}
    void setScale(float) override {}
    int32_t query(int32_t) override { return 0; }

   private:
    CMainViewGroup* group_;  // not owned
  };

  // The document bar's listener: tools, history and input settings to the page view and
  // the archive, actions to Main_ControlBar_action.
  class MainListener : public quillora::view::controlbar::ControlBar::Listener {
   public:
    explicit MainListener(CMainViewGroup* group) : group_(group) {}
    void setControlBar(quillora::view::controlbar::ControlBar* bar) override;
    void action(int32_t code) override { group_->Main_ControlBar_action(code); }
    void toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo) override;
    void saveToolsInfo(const quillora::Bytes& blob) override;
    void setInputMode(int32_t mode, BOOL apply) override;
    void setScale(float palmSize) override;
    int32_t query(int32_t what) override;

   private:
    CMainViewGroup* group_;  // not owned
  };

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The annotation view to create (tests hand in views that fail).
  virtual CInstantEdit* newInstantEdit() { return new CInstantEdit(); }
  // The page view to create (the ink latency program hands in one that it watches).
  virtual CPageEdit* newPageEdit(float barScale) { return new CPageEdit(barScale); }
  // The full-screen note pages on a new channel; false without one.
  bool createDocument();
  // The same on channel, with the picture placed when the first page arrives.
  bool createDocument(quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel, CPageEdit::InitialPicture initial);
  // Action 10: the annotation's crop becomes a note page; the annotation stays when the
  // note store gives no channel.
  void cropToNotePage();

 private:
  // The keys of the view installHotkeys picks, without the sensor's mode.
  void installKeyTable();
  void OnDestroy() override;
  void OnSize(int cx, int cy) override;
  void OnMove() override { placeWindowedBar(); }
  // A command to the full-screen bar, the windowed bar, the full-screen page view, the
  // windowed page view and the annotation view, those with a window, until one takes it.
  bool routeCommand(UINT id);
  // The annotation view's bar while the view has a window.
  CInstantModeControlBar* annotationBar() const;
  // Windowed note pages (CMainViewGroupWindowed.cpp).
  bool createWindowedDocument();
  // The note store's channel, with m_archive opened on it; null (logged) without one.
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> openNoteChannel();
  // TRUE when a recorder records the screen this group covers.
  BOOL recordingHere() const;
  void placeWindowedBar();
  void OnGetMinMaxInfo(MINMAXINFO* info);
  void destroyWindowed();

  float m_barScale = kInitialScale;
  CInstantEdit* m_instantEdit = nullptr;  // owned
  InstantEditListener m_instantEditListener{this};
  quillora::Ptr<quillora::document::QuilloraArchive> m_archive;  // counted
  CPageEdit* m_pageEdit = nullptr;                                // owned
  CMainControlBar* m_mainControlBar = nullptr;                    // owned
  MainListener m_mainListener{this};
  CPageEditWindow* m_pageEditWindow = nullptr;              // owned
  CMainWindowControlBar* m_mainWindowControlBar = nullptr;  // owned
  quillora::dataspace::UserInfo* user_;  // not owned
  // Set while create unwinds a failure: the window's end then neither deletes the object
  // nor reaches the main window, which never learnt of it.
  bool failedCreate_ = false;
};

}  // namespace view
}  // namespace main
