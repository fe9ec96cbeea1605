// Ends a page view and the bar that drives it, in the one safe order.
#pragma once

namespace main {
namespace view {

// The bar's window goes first and it stops calling the view before the view goes; the
// view's window end commits a stroke still in its release delay. The caller deletes the bar
// (it may still be wanted until then).
template <class Bar, class View>
void endBarAndView(Bar* bar, View*& view) {
  if (bar) {
    if (bar->GetSafeHwnd()) bar->DestroyWindow();
    if (view) view->setControlBar(nullptr);
  }
  if (view) {
    if (view->GetSafeHwnd()) view->DestroyWindow();
    delete view;
    view = nullptr;
  }
}

}  // namespace view
}  // namespace main
