// The cast dialog's list of discovered servers: the rows of DiscoveredServers drawn by
// name, the selected one highlighted with its address, scrolled by dragging or the
// wheel. A click makes the selection active and picks the row under it; the control's
// text is then the picked server's "a.b.c.d:port", and WM_COMMAND 3101 goes to the
// dialog, as it does when an entry goes away while the selection is active. UI thread.
#pragma once

#include "cast/model/DiscoveredServers.h"
#include "platform_windows/gui/CxControl.h"

namespace cast {

class CxSubnetSvrList : public platform_windows::CxControl {
 public:
  static constexpr int kId = 3101;

  void draw(CDC* dc, int left, int top, int right, int bottom) override;
  void onMouseMove(UINT flags, int x, int y) override;
  void onLButtonDown(UINT flags, int x, int y) override;
  void onLButtonUp(UINT flags, int x, int y) override;
  void onMouseWheel(UINT flags, short delta, int x, int y) override;

  // One event (a discovery record read): the list changes and, when it must, 3101 is
  // posted; the control is redrawn.
  void apply(const quillora::cast::DiscoveryEvent& event, uint32_t now, quillora::net::NetworkAdapterSource& adapters);
  // The dialog picked the other list.
  void dropHighlight();
  CString selectedName() const;
  const quillora::cast::DiscoveredServers& servers() const { return servers_; }
  int rowHeight() const { return rowHeight_; }

 private:
  void syncText();
  void clampScroll();

  quillora::cast::DiscoveredServers servers_;
  int scroll_ = 0;
  int maxScroll_ = 0;
  int rowHeight_ = 0;
  POINT press_ = {0, 0};
  bool dragging_ = false;
};

}  // namespace cast
