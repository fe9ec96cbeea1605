// The main window's screens: the monitors, the table's view groups and launchers, and
// the views' questions about the screens.
#include "main/mainwnd/CMainWndScreens.h"

#include "main/advice/AdviceThread.h"
#include "main/hooks/BoardHooks.h"
#include "main/host/HostCalls.h"
#include "main/process/EntryPoints.h"
#include "main/process/InProcessSend.h"
#include "main/view/SensorInstantMode.h"
#include "platform/Log.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

screens::ScreenRect fromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

// TRUE keeps the enumeration going; FALSE would end it after the first monitor.
BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
  reinterpret_cast<std::vector<HMONITOR>*>(found)->push_back(monitor);
  return TRUE;
}

}  // namespace

RECT toRect(const screens::ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }

// On failure both name and out stay as the caller passed them.
bool monitorInfo(HMONITOR monitor, std::wstring& name, screens::MonitorInfo& out) {
  MONITORINFOEXW info = {};
  // The size of the EX structure is what makes Windows fill in szDevice as well.
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return false;
  name = info.szDevice;
  out.rect = fromRect(info.rcMonitor);
  UINT dpiX = 96, dpiY = 96;
  // The entry point can be null. Then, or when the call fails, out keeps the dpi values it came
  // with; the 96 in the locals is not copied.
  if (entryPoints().getDpiForMonitor && SUCCEEDED(entryPoints().getDpiForMonitor(monitor, 0, &dpiX, &dpiY))) {
    out.dpiX = static_cast<int32_t>(dpiX);
    out.dpiY = static_cast<int32_t>(dpiY);
  }
  return true;
}

std::vector<HMONITOR> allMonitors() {
  std::vector<HMONITOR> found;
  EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
  return found;
}

// A point outside all monitors gets the nearest one's name; the name is empty only when that
// monitor cannot be queried.
std::wstring getMonitorNameFromPoint(int32_t x, int32_t y) {
  std::wstring name;
  screens::MonitorInfo info;
  monitorInfo(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), name, info);
  return name;
}

// The cast holds because makeGroup gives the table GroupHandle objects; another kind of
// ScreenGroup in the table would break it.
view::CViewGroup* CMainWnd::groupOf(screens::ScreenGroup* handle) {
  return handle ? static_cast<GroupHandle*>(handle)->group() : nullptr;
}

// --- the screen table's board ---

screens::ScreenGroup* CMainWnd::makeGroup(int32_t createType, const screens::ScreenRect& rect, int32_t dpiX,
                                          int32_t dpiY) {
  view::CViewGroup* group = parts_.makeGroup ? parts_.makeGroup(createType) : nullptr;
  if (!group) {
    quillora::logError(QX_HERE, "Main", "no view group of type %d", static_cast<int>(createType));
    return nullptr;
  }
  if (!group->create(createType, rect.left, rect.top, rect.right, rect.bottom, dpiX, dpiY)) {
    // A window made before the failure ends the group itself; else it is ours to delete.
    if (::IsWindow(group->GetSafeHwnd())) {
      // No entry is in groups_ yet, so if the dying group reports to onViewGroupDestroyed, the
      // report finds nothing and returns.
      group->DestroyWindow();
    } else {
      delete group;
    }
    return nullptr;
  }
  auto handle = std::make_unique<GroupHandle>(group);
  GroupHandle* raw = handle.get();
  // groups_ owns the handle and the table gets the bare pointer, which stays valid until
  // onViewGroupDestroyed removes the entry.
  groups_[group] = std::move(handle);
  return raw;
}

void CMainWnd::hideLaunchers() {
  // With the name empty, showQuickLaunchers makes launchers without placing them. The launcher
  // windows themselves are not destroyed here.
  launcherScreen_.clear();
  leftLauncher_.setScreen(nullptr, std::wstring(), 96, 96);
  rightLauncher_.setScreen(nullptr, std::wstring(), 96, 96);
  hookClaim_.setBars(nullptr, nullptr);
}

void CMainWnd::placeLaunchers(const std::wstring& name, const screens::ScreenRect& rect, int32_t dpiX, int32_t dpiY) {
  // The name is kept even when no launcher window exists, so that showQuickLaunchers can place the
  // bars once they are made.
  launcherScreen_ = name;
  const RECT screen = toRect(rect);
  for (CQuickLauncher* launcher : {&leftLauncher_, &rightLauncher_}) {
    launcher->setScreen(&screen, name, dpiX, dpiY);
    launcher->setRecordingState(getRecordingState(), false);
  }
  // The claim is read from the bars' rectangles, so it is refreshed after both have their new
  // screen.
  refreshLauncherClaim();
}

void CMainWnd::showQuickLaunchers(BOOL show) {
  if (!show) {
    for (CQuickLauncher* launcher : {&leftLauncher_, &rightLauncher_}) {
      if (launcher->GetSafeHwnd()) launcher->DestroyWindow();
    }
    // Without this the hook thread would go on claiming presses for bars that are gone.
    // launcherScreen_ stays, so showing the launchers again puts them back on the same screen.
    hookClaim_.setBars(nullptr, nullptr);
    return;
  }
  if (!launcherPictures_) launcherPictures_ = std::make_unique<LauncherPictures>(parts_.resources);
  // A copy of the seams: a command target or recorder control already set there is kept, and only
  // an empty one is filled in below.
  CQuickLauncher::Parts launcherParts = launcherSeams;
  launcherParts.profile = parts_.profile;
  launcherParts.pictures = launcherPictures_.get();
  if (!launcherParts.commandTarget) launcherParts.commandTarget = GetSafeHwnd();
  // The bar's record button pauses, resumes and stops the recording this window started.
  if (!launcherParts.controlRecorder) {
    launcherParts.controlRecorder = [this](int32_t action) {
      // A null group asks for a recording on whichever screen has one; id 0 means none, and the
      // action is dropped.
      if (const int32_t id = getScreenRecorder(nullptr)) main::controlRecorder(id, action);
    };
  }
  launcherParts.changed = [this] { refreshLauncherClaim(); };
  leftLauncher_.setParts(launcherParts);
  rightLauncher_.setParts(launcherParts);
  // Both launchers have their parts before either is created, and each is given the other. One
  // that already has a window is kept, so a repeated call makes no second one, and a failure on
  // one side does not stop the other.
  if (!leftLauncher_.GetSafeHwnd() && !leftLauncher_.create(1, &rightLauncher_)) {
    quillora::logError(QX_HERE, "QL", "left quick launcher not made");
  }
  if (!rightLauncher_.GetSafeHwnd() && !rightLauncher_.create(0, &leftLauncher_)) {
    quillora::logError(QX_HERE, "QL", "right quick launcher not made");
  }
  // A launcher made while the idle screen is known stands on it at once.
  screens::MonitorInfo monitor;
  // The test for an empty name matters: SystemMonitors::find would answer it with the primary
  // monitor and place the bars there.
  if (!launcherScreen_.empty() && (parts_.monitors ? *parts_.monitors : *systemMonitors_).find(launcherScreen_, monitor)) {
    placeLaunchers(launcherScreen_, monitor.rect, monitor.dpiX, monitor.dpiY);
  }
}

// The hook thread decides claims from this copy: the bars' press rectangles while they
// show, nothing of a hidden bar.
void CMainWnd::refreshLauncherClaim() {
  const quicklauncher::Rect left = leftLauncher_.claimRect();
  const quicklauncher::Rect right = rightLauncher_.claimRect();
  const screens::ScreenRect leftRect = {left.left, left.top, left.right, left.bottom};
  const screens::ScreenRect rightRect = {right.left, right.top, right.right, right.bottom};
  hookClaim_.setBars(left.empty() ? nullptr : &leftRect, right.empty() ? nullptr : &rightRect);
}

void CMainWnd::activateIdle() {
  // The hot keys are installed as in use unless the profile holds 0; a missing value counts as 1.
  installBoardHotKeys(parts_.profile->GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1) != 0);
  // No board view needs the sensor's instant mode any more; another process may.
  if (!openSensor()) return;
  // If sensorState_ holds only board view bits, this is false and the off command goes out; one
  // bit outside the mask stays set and holds the command back.
  const bool othersNeedIt = (sensorState_ & ~view::kBoardViewBits) != 0;
  sensorState_ &= ~view::kBoardViewBits;
  if (!othersNeedIt) deviceControl(view::kInstantModeOff, TRUE, view::kInstantModeTimeoutMs);
}

// A null target is still sent, with a null rectangle and zero dpi, so the receiver must test the
// rectangle before reading it.
void CMainWnd::tellAdvice(const screens::MonitorInfo* target, intptr_t groupWindow) {
  const HWND advice = parts_.adviceWindow ? parts_.adviceWindow() : boardAdviceWindow();
  if (!advice) return;
  RECT rect = {};
  AdviceTarget message = {nullptr, 0, 0};
  if (target) {
    rect = toRect(target->rect);
    message = {&rect, static_cast<UINT>(target->dpiX), static_cast<UINT>(target->dpiY)};
  }
  // The message and its rectangle are locals of this method, so the receiver must copy what it
  // wants to keep while it handles the message.
  sendInProcess(advice, kAdviceTargetMessage, reinterpret_cast<WPARAM>(&message), static_cast<LPARAM>(groupWindow));
}

// A missing store counts as busy too.
bool CMainWnd::storeBusy() { return !storage_ || storage_->HasNotify(); }

bool CMainWnd::movePopup(const screens::ScreenRect& rect) {
  if (!popup_) return false;
  const RECT screen = toRect(rect);
  popup_->moveToScreen(&screen);
  return true;
}

void CMainWnd::noticeStoreInUse() { showAdviceBox(platform_windows::GetText(L"Advices", L"NOTI_USEDB"), 2, 0, 0); }

bool CMainWnd::enabled() { return GetSafeHwnd() && IsWindowEnabled(); }

// --- MainWndServices ---

int32_t CMainWnd::screenCount() { return table_.count(); }

view::ScreenInfo CMainWnd::screen(int32_t index) {
  const screens::ScreenTable::Record& record = table_.at(index);
  // The result of the search is not checked: for a monitor that is no longer found, the dpi values
  // are MonitorInfo's defaults, while the rectangle comes from the table's record.
  screens::MonitorInfo monitor;
  (parts_.monitors ? *parts_.monitors : *systemMonitors_).find(record.name, monitor);
  // Views are told kNothing for an idle screen, so they cannot tell it from one without any mode.
  return {CString(record.name.c_str()), toRect(record.rect), monitor.dpiX, monitor.dpiY,
          record.state == screens::kIdle ? screens::kNothing : record.state, record.recorderId,
          record.group ? static_cast<GroupHandle*>(record.group)->group() : nullptr};
}

// The group's address serves only as a key and is not followed, so this also works for a group
// that is being destroyed.
CMainWnd::GroupHandle* CMainWnd::handleOf(view::CViewGroup* group) {
  const auto it = groups_.find(group);
  return it == groups_.end() ? nullptr : it->second.get();
}

void CMainWnd::enterDocumentMode(view::CViewGroup* group) {
  if (GroupHandle* handle = handleOf(group)) table_.enterDocumentMode(handle);
}

void CMainWnd::onViewGroupDestroyed(view::CViewGroup* group) {
  const auto it = groups_.find(group);
  if (it == groups_.end()) return;
  // The handle is moved out so that it outlives its map entry: the table still needs it to find
  // the record, while lookups by group already fail. It is freed on return, and a second report
  // for the same group ends at the check above.
  std::unique_ptr<GroupHandle> handle = std::move(it->second);
  groups_.erase(it);
  table_.onGroupDestroyed(handle.get());
}

// With a group, this is the id on that group's screen, which may be 0. With null it is the last
// nonzero id: for ids 7, 0, 9 the search starts at index 2 and returns 9.
int32_t CMainWnd::getScreenRecorder(view::CViewGroup* group) {
  GroupHandle* handle = group ? handleOf(group) : nullptr;
  for (int32_t i = table_.count() - 1; i >= 0; --i) {
    const screens::ScreenTable::Record& record = table_.at(i);
    // The test of handle keeps an unknown group from matching the screens that have no group,
    // whose pointer is null as well.
    if (group ? record.group == handle && handle : record.recorderId != 0) return record.recorderId;
  }
  return 0;
}

// A nonzero id goes to the group's screen; id 0 ignores the group and clears the last screen with
// a recorder. With ids 0, 5, 0, clearing empties index 1 and returns 1; a second clearing finds
// none and returns -1. One call changes at most one record.
int32_t CMainWnd::setScreenRecorder(int32_t id, view::CViewGroup* group) {
  GroupHandle* handle = handleOf(group);
  for (int32_t i = table_.count() - 1; i >= 0; --i) {
    screens::ScreenTable::Record& record = table_.at(i);
    if (id != 0 ? (handle && record.group == handle) : record.recorderId != 0) {
      record.recorderId = id;
      return i;
    }
  }
  return -1;
}

}  // namespace main
