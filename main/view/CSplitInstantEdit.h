// One pane of split annotation mode: a child of the split group showing a note page of
// its own, as a sheet of white paper with a drop shadow on a grey desk, with a margin of
// (scale x 0.16 x height) pixels at both sides; drawn on through the drawing views' road
// with its own bar (one pen and the eraser). Its note lives in memory only and goes with
// the pane.
//
// UI thread only. The group creates it, destroys its window and deletes it.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>

#include "classlib/wnd/CWnd.h"
#include "main/view/CSplitInstantControlBar.h"
#include "main/view/DrawingViewRoad.h"
#include "platform/JObject.h"
#include "platform/archive/QuilloraArchive.h"
#include "platform/dataspace/DirectBinaryIO.h"
#include "platform/dataspace/StorageMemory.h"
#include "platform/dataspace/UserInfo.h"
#include "platform/view/controlbar/ControlBar.h"

namespace main {
namespace view {

class CSplitInstantEdit : public CWnd,
                          public quillora::view::controlbar::ControlBar::Listener,
                          private DrawingViewRoad::Owner {
 public:
  static constexpr uint32_t kDeskColour = 0xFFC0C0C0u;
  static constexpr uint32_t kPageColour = 0xFFFFFFFFu;

  explicit CSplitInstantEdit(
      float scale, const platform_windows::TouchEntryPoints& entryPoints = platform_windows::touchEntryPoints());
  ~CSplitInstantEdit() override;

  // A visible child of group at (left, top, right, bottom) of its client area, its note
  // a page of a tenth of the pane's pixels in millimetres on a store in memory that asks
  // user (not owned, outlives the pane) for its tool list. parentListener (not owned)
  // gets every bar action but clear page. FALSE without a window; the note is made in
  // any case.
  BOOL create(CWnd* group, quillora::dataspace::UserInfo* user, float scale, int32_t left, int32_t top, int32_t right,
              int32_t bottom, quillora::view::controlbar::ControlBar::Listener* parentListener);

  // The page's left margin for a pane of that height.
  int32_t pageMarginFor(int32_t height) const {
    return static_cast<int32_t>(m_pageMarginFactor * static_cast<float>(height));
  }

  // ControlBar::Listener: the bar's calls. 111 clears this pane's page; other actions go
  // to the parent listener.
  void setControlBar(quillora::view::controlbar::ControlBar* bar) override;
  void action(int32_t code) override;
  void toolChanged(const quillora::Bytes& toolId, const quillora::Bytes& lineInfo) override;
  void saveToolsInfo(const quillora::Bytes& blob) override;
  void setInputMode(int32_t mode, BOOL apply) override;
  void setScale(float palmSize) override;
  int32_t query(int32_t what) override;

  CSplitInstantControlBar* controlBar() const { return m_controlBar.get(); }
  DrawingViewRoad& road() { return road_; }
  quillora::document::QuilloraArchive* archive() const { return archive_.get(); }
  quillora::dataspace::StorageMemory* storage() const { return storage_.get(); }
  float pageMarginFactor() const { return m_pageMarginFactor; }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

 private:
  // DrawingViewRoad::Owner.
  quillora::view::controlbar::ControlBar* inputBar() override { return m_controlBar.get(); }
  quillora::bitmap::wBitmap32* background() override { return nullptr; }
  Fit placePage(int32_t clientW, int32_t clientH, float pageW, float pageH, PagePlace* place) override;
  bool composeScreen(quillora::bitmap::wBitmap32* screen, quillora::bitmap::wBitmap32* pageLayer, int32_t* offset,
                     bool* again) override;
  uint32_t paperColour() override { return kPageColour & 0xFFFFFFu; }

  void OnSize(int cx, int cy);
  void OnPaint();
  void createBar();
  void destroyBar();
  void drawShadow(quillora::bitmap::wBitmap32* target, int32_t x, int32_t y, int32_t w, int32_t h, int32_t depth);

  float scale_;
  float m_pageMarginFactor;
  quillora::view::controlbar::ControlBar::Listener* parentListener_ = nullptr;  // not owned
  quillora::Ptr<quillora::dataspace::StorageMemory> storage_;                   // counted
  quillora::Ptr<quillora::dataspace::DirectBinaryIO> channel_;                  // counted
  quillora::Ptr<quillora::document::QuilloraArchive> archive_;                  // counted
  std::unique_ptr<CSplitInstantControlBar> m_controlBar;  // owned; its window is owned by the pane's
  DrawingViewRoad road_;                                  // last: its workers report to it until the pane's window goes
};

}  // namespace view
}  // namespace main
