// The view group of split annotation mode: one screen divided into two, three or four
// side-by-side panes, each with a note of its own in memory, its own bar and its own
// starting pen colour (black, red, green, blue in turn), and a menu bar along the top
// that closes the mode or splits the screen again. Nothing of it reaches the profile:
// the group is the panes' user values.
//
// UI thread only. Owns itself once its window exists: destroying the window deletes it
// (and tells the main window).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "main/view/CMenuBar.h"
#include "main/view/CSplitInstantEdit.h"
#include "main/view/CViewGroup.h"
#include "platform/dataspace/SplitUserInfo.h"

namespace main {
namespace view {

class CSplitViewGroup : public CViewGroup, public quillora::dataspace::SplitUserInfo, public CMenuBar::Listener {
 public:
  static constexpr float kInitialScale = 0.05f;
  static constexpr int32_t kTwoPanesAction = 301;  // .. 303: four panes
  static constexpr int32_t kFourPanesAction = 303;

  CSplitViewGroup() = default;
  ~CSplitViewGroup() override;

  // The group's scale for a screen of that size (the split mode counts 160 dpi always).
  static float splitScale(int32_t width, int32_t height);
  // The panes create makes at that scale, and the most a re-split may make.
  static int32_t paneCountFor(float scale);
  static int32_t resplitLimit(float scale);

  // Type 4 only. FALSE for types 0 to 2 and when a pane or the window cannot be made;
  // whatever was made is destroyed again and the object stays the caller's. Other types
  // make an empty group.
  BOOL create(int32_t type, int32_t left, int32_t top, int32_t right, int32_t bottom, int32_t dpiX,
              int32_t dpiY) override;
  // 1 closes the group; 301 to 303 split the screen into 2 to 4 panes when that is not
  // the number shown.
  int32_t handleAction(int32_t code) override;
  // Split mode's keys: Exit closes it, as the close buttons do.
  void installHotkeys() override;
  BOOL OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) override;
  // n new panes in place of the current ones, made before the old ones go: when one
  // cannot be made, the new ones go and the old ones stay. FALSE then.
  BOOL resplit(int32_t n);

  // CMenuBar::Listener (action is the CViewGroup one: handleAction).
  void setMenuBar(CMenuBar*) override {}
  void action(int32_t code) override { handleAction(code); }

  float barScaleValue() const { return m_barScale; }
  const std::vector<CSplitInstantEdit*>& panes() const { return m_panes; }
  CMenuBar* menuBar() const { return m_menuBar; }

 protected:
  void PostNcDestroy() override;
  // The pane to create (tests hand in panes that fail).
  virtual CSplitInstantEdit* newPane() { return new CSplitInstantEdit(m_barScale); }

 private:
  // n panes over a screen of w x h; empty when one cannot be made (those made are gone).
  std::vector<CSplitInstantEdit*> makePanes(int32_t n, int32_t w, int32_t h);
  static void destroyPanes(std::vector<CSplitInstantEdit*>& panes);
  void OnSize(int cx, int cy) override;
  void OnMove() override;
  void OnDestroy() override;

  float m_barScale = kInitialScale;
  std::vector<CSplitInstantEdit*> m_panes;  // owned, left to right
  CMenuBar* m_menuBar = nullptr;            // owned
  RECT m_rect = {0, 0, 0, 0};
  // Set while create unwinds a failure: the window's end then neither deletes the object
  // nor reaches the main window, which never learnt of it.
  bool failedCreate_ = false;
};

}  // namespace view
}  // namespace main
