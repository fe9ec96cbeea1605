// The view group of one screen in annotation or crop mode: a topmost window over the
// monitor that shows the annotation view on a snapshot of the desktop taken before the
// group appeared. The note modes come with the page views.
//
// UI thread only. Owns itself once its window exists: destroying the window deletes it
// (and tells the main window).
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/view/CInstantEdit.h"
#include "main/view/CViewGroup.h"
#include "platform/dataspace/UserInfo.h"

namespace main {
namespace view {

class CMainViewGroup : public CViewGroup {
 public:
  static constexpr float kInitialScale = 0.05f;
  // After an activation the view's bar is put back above the group this often, this many
  // times.
  static constexpr UINT_PTR kRaiseBarTimer = 43;
  static constexpr UINT kRaiseBarPeriodMs = 50;
  static constexpr int kRaiseBarTicks = 8;

  // user (not owned, outlives the group): the per-user values the annotation's note uses.
  explicit CMainViewGroup(quillora::dataspace::UserInfo* user);
  ~CMainViewGroup() override;

  // Types 0 (annotation) and 1 (crop). FALSE when the snapshot, the window or the view
  // cannot be made; the window is then destroyed again and the object stays the caller's.
  BOOL create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
              int32_t dpiY) override;
  // 1: close the group.
  int32_t handleAction(int32_t code) override;
  void updateViewStyle() override;
  void remoteAction(int32_t code) override;

  // The bar scale of a monitor of that size: 1012.5 / the shorter side above 720, else
  // 1.40625.
  static float barScale(int32_t width, int32_t height);
  // The group's scale at that DPI.
  static float groupScale(int32_t width, int32_t height, int32_t dpiY);

  float barScaleValue() const { return m_barScale; }
  CInstantEdit* instantEdit() const { return m_instantEdit; }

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

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;
  // The annotation view to create (tests hand in views that fail).
  virtual CInstantEdit* newInstantEdit() { return new CInstantEdit(); }

 private:
  void OnDestroy();
  void OnSize(int cx, int cy);

  float m_barScale = kInitialScale;
  CInstantEdit* m_instantEdit = nullptr;  // owned
  InstantEditListener m_instantEditListener{this};
  quillora::dataspace::UserInfo* user_;  // not owned
  // Set while create unwinds a failure: the window's end then neither deletes the object
  // nor reaches the main window, which never learnt of it.
  bool failedCreate_ = false;
  int raiseTicks_ = 0;
};

}  // namespace view
}  // namespace main
