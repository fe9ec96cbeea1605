// The annotation view: a child window that fills its view group and shows the desktop as
// it was just before the group appeared, on which the user draws. Its strokes live in a
// note of one page in memory, so undo, redo and clear work as on note pages; nothing of
// it reaches the note workspace. It owns its bar, a layered popup over it.
//
// UI thread only. The group creates it, destroys its window and deletes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/CInstantModeControlBar.h"
#include "main/view/DrawingViewRoad.h"
#include "platform/Bytes.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/bitmap/wBitmap32.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/dataspace/UserInfo.h"
#include "platform/view/controlbar/ControlBar.h"
#include "platform_windows/gdi/CVkBitmap.h"

namespace main {
namespace view {

class CInstantEdit : public CWnd,
                     public quillora::view::controlbar::ControlBar::Listener,
                     private DrawingViewRoad::Owner {
 public:
  // Window commands the view takes (the keyboard hook's and the group's).
  static constexpr UINT kExitCommand = 32795;
  static constexpr UINT kUndoCommand = 32796;
  static constexpr UINT kRedoCommand = 32798;

  // entryPoints: the touch and pointer functions (tests hand in fakes); must outlive the view.
  explicit CInstantEdit(const platform_windows::TouchEntryPoints& entryPoints = platform_windows::touchEntryPoints());
  ~CInstantEdit() override;

  // snapshot: a 32-bit DIB section of the group's rectangle, copied (the caller may
  // release it afterwards). parentListener (not owned) gets the codes the view does not
  // handle. user (not owned) serves the note's tool list, touch mode and palm size and
  // must outlive the view. FALSE when the window cannot be created; the note is made in
  // any case.
  BOOL create(const platform_windows::CVkBitmap& snapshot, CWnd* parent,
              quillora::view::controlbar::ControlBar::Listener* parentListener, quillora::dataspace::UserInfo* user,
              BOOL cropMode, float scale);

  // The page size in millimetres for a snapshot of that aspect.
  static void pageSizeFor(int width, int height, float& pageWidth, float& pageHeight);

  // ControlBar::Listener: the bar's calls.
  void setControlBar(quillora::view::controlbar::ControlBar* bar) override;
  // 101 undo, 102 redo, 111 clear page; the rest to the parent listener.
  void action(int32_t code) override;
  void toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo) override;
  void saveToolsInfo(const quillora::Bytes& blob) override;
  void setInputMode(int32_t mode, BOOL apply) override;
  void setScale(float palmSize) override;
  int32_t query(int32_t what) override;

  // The annotation's keys, and the touch sensor into instant mode.
  void installHotkeys();
  // The annotation's keys alone.
  void installKeyTable();

  // Keeps the bar above the group: Wine may stack a topmost owner above its owned
  // topmost popup when the owner is activated.
  void raiseBar();
  // A hot-key command: the bar's tools, undo, redo and exit (a window open on the bar
  // closes first). TRUE when it is one of the view's.
  BOOL handleCommand(UINT id) { return OnCommandId(id) ? TRUE : FALSE; }

  CInstantModeControlBar* controlBar() const { return m_controlBar.get(); }
  // The crop waiting to become a note page (action 10 told the group); the slot is empty
  // afterwards. Null when there is none.
  quillora::Ptr<quillora::stroke::StrokePictureParam> takeNotePicture() { return std::move(notePicture_); }
  DrawingViewRoad& road() { return road_; }
  quillora::dataspace::StorageMemory* storage() const { return storage_.get(); }
  quillora::bitmap::wBitmap32* desktop() const { return desktop_.get(); }
  BOOL cropMode() const { return cropMode_; }
  float scale() const { return scale_; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // DrawingViewRoad::Owner.
  quillora::view::controlbar::ControlBar* inputBar() override { return m_controlBar.get(); }
  quillora::bitmap::wBitmap32* background() override { return desktop_.get(); }
  // To a note page through the group (action 10), or to the main window, which closes
  // the group (action 1).
  void cropped(quillora::Ptr<quillora::stroke::StrokePictureParam> result) override;

  int OnCreate();
  // The bar's commands; without a bar, Exit closes the group, undo and redo as the bar's
  // buttons. False for other commands.
  bool OnCommandId(UINT id);
  void OnDestroy();
  void OnSize(int cx, int cy);
  // The bar, an owned layered popup of the view. A view without one still draws.
  void createBar();
  void destroyBar();

  float scale_ = 0.05f;
  BOOL cropMode_ = FALSE;
  quillora::view::controlbar::ControlBar::Listener* parentListener_ = nullptr;  // not owned
  quillora::Ptr<quillora::bitmap::wBitmap32> desktop_;                       // counted
  quillora::Ptr<quillora::dataspace::StorageMemory> storage_;                // counted
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel_;               // counted
  quillora::Ptr<quillora::document::QuilloraArchive> archive_;               // counted
  quillora::Ptr<quillora::stroke::StrokePictureParam> notePicture_;  // counted
  std::unique_ptr<CInstantModeControlBar> m_controlBar;  // owned; its window is owned by the view's
  DrawingViewRoad road_;  // last: its workers report to it until the view's window goes
};

}  // namespace view
}  // namespace main
