// The main window's parts of the screen table that its files share: the system's
// monitors and the table's handle of a view group.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "main/mainwnd/CMainWnd.h"

namespace main {

RECT toRect(const screens::ScreenRect& r);
bool monitorInfo(HMONITOR monitor, std::wstring& name, screens::MonitorInfo& out);
std::vector<HMONITOR> allMonitors();

// The monitors of the system; an empty name finds the primary one.
class CMainWnd::SystemMonitors : public screens::MonitorList {
 public:
  std::vector<std::wstring> names() override {
    std::vector<std::wstring> names;
    for (const HMONITOR monitor : allMonitors()) {
      std::wstring name;
      screens::MonitorInfo info;
      if (monitorInfo(monitor, name, info)) names.push_back(name);
    }
    return names;
  }
  bool find(const std::wstring& name, screens::MonitorInfo& out) override {
    for (const HMONITOR monitor : allMonitors()) {
      std::wstring found;
      screens::MonitorInfo info;
      if (!monitorInfo(monitor, found, info)) continue;
      const bool primary = info.rect.left == 0 && info.rect.top == 0;
      if (name.empty() ? primary : found == name) {
        out = info;
        return true;
      }
    }
    return false;
  }
};

// The screen table's handle of one view group. The group deletes itself once its window
// is gone and tells the main window first, which then drops this handle: nothing here
// touches the handle after the group's window went.
class CMainWnd::GroupHandle : public screens::ScreenGroup {
 public:
  explicit GroupHandle(view::CViewGroup* group) : group_(group) {}
  view::CViewGroup* group() const { return group_; }
  bool hasWindow() override { return ::IsWindow(group_->GetSafeHwnd()) != FALSE; }
  intptr_t window() override { return reinterpret_cast<intptr_t>(group_->GetSafeHwnd()); }
  void installHotkeys() override { group_->installHotkeys(); }
  void moveTo(const screens::ScreenRect& rect) override {
    if (hasWindow()) group_->MoveWindow(toRect(rect), TRUE);
  }
  bool closeGroup() override { return group_->closeGroup() != FALSE; }
  void destroyWindow() override {
    view::CViewGroup* group = group_;
    if (::IsWindow(group->GetSafeHwnd())) group->DestroyWindow();
  }

 private:
  view::CViewGroup* group_;  // deletes itself
};

}  // namespace main
