// The bar of the windowed note pages: the document bar's buttons and commands, in a
// layered popup that is not topmost and follows its frame window (followFrame), its band
// sized from the frame's shorter side. After a tool-list rebuild no tool is active until
// the next touch. UI thread of its window.
#pragma once

#include <memory>

#include "main/view/CMainControlBar.h"

namespace main {
namespace view {

class CMainWindowControlBar : public CMainControlBar {
 public:
  CMainWindowControlBar(Listener* listener, float heightRatio);
  CMainWindowControlBar(Listener* listener, float heightRatio,
                        std::unique_ptr<quillora::view::controlbar::BarServices> services);

  // The layered popup, owned by owner, not topmost.
  BOOL create(CWnd* owner) override;
  // Places the bar over the frame's rectangle with a band min(width, height) x scale rows
  // high; nothing for an empty rectangle.
  virtual void followFrame(int32_t x, int32_t y, int32_t width, int32_t height, float scale);
};

}  // namespace view
}  // namespace main
