#include "main/view/CViewGroup.h"

#include "main/view/MainWndServices.h"

namespace main {
namespace view {

namespace {
MainWndServices* theMainWnd = nullptr;
}

MainWndServices* mainWnd() { return theMainWnd; }
void setMainWnd(MainWndServices* services) { theMainWnd = services; }

void CViewGroup::PostNcDestroy() {
  if (MainWndServices* services = mainWnd()) services->onViewGroupDestroyed(this);
  delete this;
}

}  // namespace view
}  // namespace main
