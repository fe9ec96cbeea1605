#include "main/mainwnd/CMainWnd.h"

#include <objidl.h>
#include <propidl.h>
#include <shellapi.h>

#include <gdiplus.h>
#include <shlobj.h>

#include <cwchar>
#include <vector>

#include "classlib/wnd/CMenu.h"
#include "main/advice/AdviceThread.h"
#include "main/hooks/BoardHooks.h"
#include "main/mainwnd/BoardHostQueries.h"
#include "main/process/RunningBoard.h"
#include "main/host/CodeModule.h"
#include "main/mainwnd/CreateDirectories.h"
#include "main/process/EntryPoints.h"
#include "main/host/HostCalls.h"
#include "main/process/InProcessSend.h"
#include "main/screens/PopupRule.h"
#include "main/view/NotBuiltYet.h"
#include "main/view/SensorInstantMode.h"
#include "platform/CountMutex.h"
#include "platform/Log.h"
#include "platform_windows/gdi/LoadPngBitmap.h"
#include "platform_windows/gui/CwMenuResMap.h"
#include "platform_windows/host/HostCodes.h"
#include "platform_windows/text/LanguageText.h"

namespace main {

namespace {

enum Command : UINT {
  kShowTrayMenu = 32771,
  kMoveQuickLauncher = 32772,
  kSettings = 32773,
  kGoAnnotation = 32774,
  kGoCrop = 32775,
  kGoDocument = 32776,
  kCloseAllGroups = 32778,
  kMakeNoteNew = 32779,
  kShowQuickLauncher = 32780,
  kGoAnnotationPen1 = 32783,
  kGoAnnotationPen4 = 32786,
  kSelectPen1 = 32788,
  kUseHotkeys = 32862,
  kReShowQuickLauncher = 32874,
  kGoDocumentWindow = 32878,
  kGoSplit = 32879,
  kExit = host::kExitCommand,
};

constexpr size_t kTipCapacity = 128;  // 127 characters and the terminator

RECT toRect(const screens::ScreenRect& r) { return {r.left, r.top, r.right, r.bottom}; }
screens::ScreenRect fromRect(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }

bool monitorInfo(HMONITOR monitor, std::wstring& name, screens::MonitorInfo& out) {
  MONITORINFOEXW info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(monitor, &info)) return false;
  name = info.szDevice;
  out.rect = fromRect(info.rcMonitor);
  UINT dpiX = 96, dpiY = 96;
  if (entryPoints().getDpiForMonitor && SUCCEEDED(entryPoints().getDpiForMonitor(monitor, 0, &dpiX, &dpiY))) {
    out.dpiX = static_cast<int32_t>(dpiX);
    out.dpiY = static_cast<int32_t>(dpiY);
  }
  return true;
}

BOOL CALLBACK addMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM found) {
  reinterpret_cast<std::vector<HMONITOR>*>(found)->push_back(monitor);
  return TRUE;
}

std::vector<HMONITOR> allMonitors() {
  std::vector<HMONITOR> found;
  EnumDisplayMonitors(nullptr, nullptr, addMonitor, reinterpret_cast<LPARAM>(&found));
  return found;
}

}  // namespace

UINT trayMenuFlags() {
  return TPM_RIGHTALIGN | TPM_RIGHTBUTTON | (platform_windows::isRightToLeftLanguage() ? TPM_LAYOUTRTL : 0u);
}

std::wstring getMonitorNameFromPoint(int32_t x, int32_t y) {
  std::wstring name;
  screens::MonitorInfo info;
  monitorInfo(MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST), name, info);
  return name;
}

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

view::CViewGroup* CMainWnd::groupOf(screens::ScreenGroup* handle) {
  return handle ? static_cast<GroupHandle*>(handle)->group() : nullptr;
}

CMainWnd::CMainWnd(const Parts& parts)
    : parts_(parts),
      systemMonitors_(parts.monitors ? nullptr : new SystemMonitors),
      table_(parts.monitors ? *parts.monitors : *systemMonitors_, *this) {}

CMainWnd::~CMainWnd() {
  if (GetSafeHwnd()) DestroyWindow();
  deletePopup();
  storage_ = nullptr;
}

CString CMainWnd::workspace() const {
  if (!parts_.workspace.IsEmpty()) return parts_.workspace;
  wchar_t appData[MAX_PATH] = L"";
  if (FAILED(SHGetFolderPathW(nullptr, CSIDL_APPDATA | CSIDL_FLAG_CREATE, nullptr, 0, appData))) return CString();
  return CString(appData) + L"\\Quillora3";
}

void CMainWnd::openNoteStorage() {
  const CString folder = workspace();
  if (folder.IsEmpty() || !createDirectories(folder)) {
    quillora::logError(QX_HERE, "Main", "note storage folder not made");
    return;
  }
  storage_ = new quillora::dataspace::StorageFile(parts_.user, folder.GetString(), 297, 210, 1, 5, 5, 5, 5);
}

BOOL CMainWnd::createBoard() {
  if (platform_windows::ScopedHandle existing{OpenFileMappingW(FILE_MAP_READ, FALSE, kMappingName)}) {
    quillora::logError(QX_HERE, "Main", "another board runs in this session");
    return FALSE;
  }
  mapping_.reset(CreateFileMappingW(INVALID_HANDLE_VALUE, nullptr, PAGE_READWRITE, 0, 8, kMappingName));
  if (!mapping_ || GetLastError() == ERROR_ALREADY_EXISTS) {
    mapping_.reset();
    return FALSE;
  }
  openNoteStorage();

  WNDCLASSEXW windowClass = {sizeof windowClass};
  windowClass.hInstance = codeModule();
  windowClass.lpszClassName = kClassName;
  if (!AfxRegisterClass(windowClass)) {
    mapping_.reset();
    return FALSE;
  }
  if (!CreateEx(WS_EX_TOOLWINDOW, kClassName, L"Quillora3", kStyle, 0, 0, 12, 12, nullptr, nullptr, nullptr)) {
    mapping_.reset();
    return FALSE;
  }
  PostMessage(WM_DISPLAYCHANGE);
  if (!pendingNoteDatabase().IsEmpty()) {
    quillora::logInfo(QX_HERE, "Main", "Create by NoteDatabase");
    PostMessage(WM_COMMAND, 32856);
  }
  return TRUE;
}

void CMainWnd::OnCreate() {
  hookTarget_.store(GetSafeHwnd());
  if (!dispatcher_.Create()) quillora::logError(QX_HERE, "Main", "no handler dispatcher");
  view::setMainWnd(this);
  view::controlbar::setHostQueries(&BoardHostQueries::instance());
  updateTrayIcon(true);
  hookControl(kHookKeyboardInstall, reinterpret_cast<INT_PTR>(GetSafeHwnd()));
  parts_.profile->WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1);
  showQuickLaunchers(TRUE);
  screens::MonitorInfo primary;
  std::wstring primaryName;
  for (const std::wstring& name : (parts_.monitors ? *parts_.monitors : *systemMonitors_).names()) {
    if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(name, primary) && primary.rect.left == 0 &&
        primary.rect.top == 0) {
      primaryName = name;
      break;
    }
  }
  table_.setScreenMode(screens::kIdle, primaryName, true);
}

void CMainWnd::OnDestroy() {
  hookTarget_.store(nullptr);
  hookControl(kHookKeyboardRemove);
  if (trayAdded_) Shell_NotifyIconW(NIM_DELETE, &tray_);
  trayAdded_ = false;
  dispatcher_.DestroyWindow();
  Default();
  // The groups, last record first; they still reach this window as they go, so that no
  // handle of a freed group is kept.
  table_.destroyAll();
  if (view::mainWnd() == this) view::setMainWnd(nullptr);
  view::controlbar::setHostQueries(nullptr);
  showQuickLaunchers(FALSE);
  launcherPictures_.reset();
  hookClaim_.setBars(nullptr, nullptr);
  mapping_.reset();
  PostQuitMessage(0);
}

LRESULT CMainWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  LRESULT outside = 0;
  if (handleOutsideMessage(message, wParam, lParam, outside)) return outside;
  switch (message) {
    case WM_CREATE: {
      const LRESULT result = CWnd::WindowProc(message, wParam, lParam);
      if (result != -1) OnCreate();
      return result;
    }
    case WM_DESTROY:
      OnDestroy();
      return 0;
    case WM_DISPLAYCHANGE:
      table_.onDisplayChange();
      return 1;
    case kTrayMessage:
      if (lParam == WM_LBUTTONUP || lParam == WM_LBUTTONDBLCLK || lParam == WM_RBUTTONUP) {
        requestMouseHookReinstall();
        PostMessage(WM_COMMAND, kShowTrayMenu);
      }
      return 1;
    case kHookPressMessage: {
      const int32_t event = static_cast<int32_t>(wParam & 0xFFFF);
      const int32_t x = static_cast<int16_t>(LOWORD(lParam)), y = static_cast<int16_t>(HIWORD(lParam));
      // A press the hook claimed goes to its launcher, whatever else happened meanwhile.
      const int32_t side = static_cast<int32_t>(wParam >> 16);
      if (side == screens::MouseHookClaim::kLeft || side == screens::MouseHookClaim::kRight) {
        CQuickLauncher& launcher = side == screens::MouseHookClaim::kLeft ? leftLauncher_ : rightLauncher_;
        if (event == 0) {
          quillora::logInfo(QX_HERE, "MAIN", "QuickLauncher releases hooked mouse");
        } else {
          launcher.onHookEvent(event, x, y);
        }
        return 0;
      }
      onHookPress(event, x, y);
      return 0;
    }
    case WM_SETTINGCHANGE:
      CWnd::WindowProc(message, wParam, lParam);
      if (wParam == SPI_SETWORKAREA && !launcherScreen_.empty()) {
        // A task bar moved or grew: the launchers stand clear of it again.
        screens::MonitorInfo monitor;
        if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(launcherScreen_, monitor)) {
          placeLaunchers(launcherScreen_, monitor.rect, monitor.dpiX, monitor.dpiY);
        }
      }
      if (parts_.profile->GetProfileString(CString(L"General"), CString(L"Language")).IsEmpty()) {
        platform_windows::LoadLanguage(L"");
        if (popup_) popup_->updateTexts();
      }
      updateTrayIcon(true);
      return 0;
    case WM_MEASUREITEM: {
      auto* item = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_MENU) {
        if (platform_windows::CwMenuResMap* map = platform_windows::CwMenuResMap::fromItem(item)) {
          map->measureItem(item, this, FALSE);
          return TRUE;
        }
      }
      break;
    }
    case WM_DRAWITEM: {
      auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lParam);
      if (item->CtlType == ODT_MENU) {
        if (platform_windows::CwMenuResMap* map = platform_windows::CwMenuResMap::fromItem(item)) {
          map->drawItem(item, FALSE);
          return TRUE;
        }
      }
      break;
    }
    default:
      break;
  }
  return CWnd::WindowProc(message, wParam, lParam);
}

BOOL CMainWnd::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  if (screens::ScreenTable::Record* record = table_.currentRecord()) {
    if (record->group) {
      view::CViewGroup* group = static_cast<GroupHandle*>(record->group)->group();
      if (group->OnCmdMsg(id, code, extra, handlerInfo)) return TRUE;
    }
  }
  if (code == CN_COMMAND && !handlerInfo) return handleCommand(id);
  return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}

BOOL CMainWnd::handleCommand(UINT id) {
  if (handleNotesOrRecordingCommand(id)) return TRUE;
  CProfile& profile = *parts_.profile;
  switch (id) {
    case kShowTrayMenu:
      showTrayMenu();
      return TRUE;
    case kMoveQuickLauncher:
      quillora::logInfo(QX_HERE, "MAIN", "COMMAND Move QuickLauncher");
      table_.setScreenMode(screens::kIdle, targetScreen_, true);
      return TRUE;
    case kGoAnnotation:
    case kGoCrop:
    case kGoDocument:
    case kGoDocumentWindow:
    case kGoSplit: {
      const int32_t type = id == kGoAnnotation       ? screens::kAnnotation
                           : id == kGoCrop           ? screens::kCrop
                           : id == kGoDocument       ? screens::kDocument
                           : id == kGoDocumentWindow ? screens::kDocumentWindow
                                                     : screens::kSplit;
      requestMouseHookReinstall();
      table_.setScreenMode(type, table_.currentScreen(), true);
      return TRUE;
    }
    case kCloseAllGroups:
      for (int32_t i = 0; i < table_.count(); ++i) {
        if (table_.at(i).group) {
          ::PostMessageW(reinterpret_cast<HWND>(table_.at(i).group->window()), WM_CLOSE, 0, 0);
        }
      }
      return TRUE;
    case kMakeNoteNew:
      for (int32_t i = table_.count() - 1; i >= 0; --i) {
        if (table_.at(i).state == screens::kDocument && table_.at(i).group) {
          static_cast<GroupHandle*>(table_.at(i).group)->group()->newNote();
          break;
        }
      }
      return TRUE;
    case kShowQuickLauncher: {
      const int use = profile.GetProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1);
      profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), use ? 0 : 1);
      showQuickLaunchers(use ? FALSE : TRUE);
      if (popup_) popup_->updateTexts();
      return TRUE;
    }
    case kReShowQuickLauncher:
      showQuickLaunchers(FALSE);
      showQuickLaunchers(TRUE);
      profile.WriteProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1);
      if (popup_) popup_->updateTexts();
      return TRUE;
    case kUseHotkeys: {
      const int use = profile.GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1);
      profile.WriteProfileInt(CString(L"Hotkeys"), CString(L"Use"), use ? 0 : 1);
      PostMessage(WM_COMMAND, kMoveQuickLauncher);
      if (popup_) popup_->updateTexts();
      return TRUE;
    }
    case kSettings:
      view::noticeIfNotBuiltYet(view::NotBuilt::kSettings);
      return TRUE;
    case kExit:
      quillora::logInfo(QX_HERE, "Main", "Exit");
      PostMessage(WM_CLOSE);
      return TRUE;
    default:
      if (id >= kGoAnnotationPen1 && id <= kGoAnnotationPen4) {
        quillora::logInfo(QX_HERE, "MAIN", "COMMAND Go Annotation with Pen%u", id - kGoAnnotationPen1 + 1);
        table_.setScreenMode(screens::kAnnotation, table_.currentScreen(), true);
        PostMessage(WM_COMMAND, kSelectPen1 + (id - kGoAnnotationPen1));
        return TRUE;
      }
      quillora::logInfo(QX_HERE, "Main", "command %u not built", id);
      return FALSE;
  }
}

void CMainWnd::updateTrayIcon(bool recreate) {
  tray_ = {};
  tray_.cbSize = sizeof tray_;
  tray_.hWnd = GetSafeHwnd();
  tray_.uID = 0;
  tray_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  tray_.uCallbackMessage = kTrayMessage;
  const CString iconFile = getTrayIconFile();
  if (!iconFile.IsEmpty()) {
    tray_.hIcon = static_cast<HICON>(LoadImageW(nullptr, iconFile.GetString(), IMAGE_ICON, 0, 0,
                                                LR_LOADFROMFILE | LR_DEFAULTSIZE | LR_SHARED));
  } else {
    tray_.hIcon = LoadIconW(parts_.resources ? parts_.resources : codeModule(), MAKEINTRESOURCEW(1001));
  }
  const CString product = platform_windows::GetText(nullptr, L"Quillora");
  const CString version = platform_windows::GetText(nullptr, L"QX_NVER");
  // The pack's text is not used as a format: its "%d"s are filled in order, nothing else.
  std::wstring numbers;
  const int32_t parts[] = {3, 12, 5, 4363};
  size_t next = 0;
  for (const wchar_t* c = version.GetString(); *c; ++c) {
    if (c[0] == L'%' && c[1] == L'd' && next < 4) {
      numbers += std::to_wstring(parts[next++]);
      ++c;
    } else {
      numbers += *c;
    }
  }
  const CString tip = product + L" " + numbers.c_str();
  wcsncpy(tray_.szTip, tip.GetString(), kTipCapacity - 1);
  tray_.szTip[kTipCapacity - 1] = L'\0';
  if (recreate) {
    if (trayAdded_) Shell_NotifyIconW(NIM_DELETE, &tray_);
    trayAdded_ = Shell_NotifyIconW(NIM_ADD, &tray_) != FALSE;
  } else if (trayAdded_) {
    Shell_NotifyIconW(NIM_MODIFY, &tray_);
  }
}

void CMainWnd::showTrayMenu() {
  POINT cursor = {};
  GetCursorPos(&cursor);
  UINT primaryX = 96, primaryY = 96, cursorX = 96, cursorY = 96;
  if (entryPoints().getDpiForMonitor) {
    entryPoints().getDpiForMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), 0, &primaryX, &primaryY);
    entryPoints().getDpiForMonitor(MonitorFromPoint(cursor, MONITOR_DEFAULTTONEAREST), 0, &cursorX, &cursorY);
  }
  HMODULE module = parts_.resources ? parts_.resources : codeModule();
  CMenu menu;
  if (!menu.LoadMenu(kMenuResource, module)) {
    quillora::logError(QX_HERE, "Main", "no board menu");
    return;
  }
  CMenu tray(menu.GetSubMenu(1));
  const bool launchers = parts_.profile->GetProfileInt(CString(L"QuickLauncher"), CString(L"Use"), 1) != 0;
  ModifyMenuW(tray.GetSafeHmenu(), kShowQuickLauncher, MF_BYCOMMAND | MF_STRING, kShowQuickLauncher,
              launchers ? L"&Close Quick Launcher" : L"Start Quick &Launcher");
  const bool hotkeys = parts_.profile->GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1) != 0;
  CheckMenuItem(tray.GetSafeHmenu(), kUseHotkeys, MF_BYCOMMAND | (hotkeys ? MF_CHECKED : MF_UNCHECKED));
  CheckMenuItem(tray.GetSafeHmenu(), kSettings,
                MF_BYCOMMAND | (popup_ && popup_->kind() == screens::kSettingsPopup ? MF_CHECKED : MF_UNCHECKED));
  if (onTrayMenu) onTrayMenu(tray.GetSafeHmenu());
  platform_windows::CwMenuResMap map(static_cast<float>(cursorX) / static_cast<float>(primaryX ? primaryX : 96),
                                     static_cast<float>(cursorY) / static_cast<float>(primaryY ? primaryY : 96));
  map.prepareMenu(tray.GetSafeHmenu(), [module](UINT id, const CString&) -> std::unique_ptr<Gdiplus::Bitmap> {
    return id == kSettings ? platform_windows::loadPngBitmap(1041, module) : nullptr;
  });
  SetForegroundWindow();
  tray.TrackPopupMenu(trayMenuFlags(), cursor.x, cursor.y, this);
}

int32_t CMainWnd::onMouseHook(int32_t event, int32_t x, int32_t y) {
  const screens::MouseHookClaim::Decision decision = hookClaim_.onEvent(event, x, y);
  const HWND target = hookTarget_.load();
  if (decision.post && target) {
    ::PostMessageW(target, kHookPressMessage, static_cast<WPARAM>(event) | (static_cast<WPARAM>(decision.side) << 16),
                   MAKELPARAM(static_cast<uint16_t>(x), static_cast<uint16_t>(y)));
  }
  return decision.claim ? 1 : 0;
}

void CMainWnd::onHookPress(int32_t event, int32_t x, int32_t y) {
  if (event == 0) {
    quillora::logInfo(QX_HERE, "MAIN", "QuickLauncher releases hooked mouse");
    return;
  }
  if (event != 2 && event != 5 && event != 8) return;
  leftLauncher_.onOtherPress(x, y);
  rightLauncher_.onOtherPress(x, y);
  quillora::logInfo(QX_HERE, "MAIN", " ~~~~  hooks mouse (%d,%d) %x", x, y, 0);
  const std::wstring name = getMonitorNameFromPoint(x, y);
  if (name == targetScreen_) return;
  quillora::logInfo(QX_HERE, "MAIN", "new screen");
  targetScreen_ = name;
  PostMessage(WM_COMMAND, kMoveQuickLauncher);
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
      group->DestroyWindow();
    } else {
      delete group;
    }
    return nullptr;
  }
  auto handle = std::make_unique<GroupHandle>(group);
  GroupHandle* raw = handle.get();
  groups_[group] = std::move(handle);
  return raw;
}

void CMainWnd::hideLaunchers() {
  launcherScreen_.clear();
  leftLauncher_.setScreen(nullptr, std::wstring(), 96, 96);
  rightLauncher_.setScreen(nullptr, std::wstring(), 96, 96);
  hookClaim_.setBars(nullptr, nullptr);
}

void CMainWnd::placeLaunchers(const std::wstring& name, const screens::ScreenRect& rect, int32_t dpiX, int32_t dpiY) {
  launcherScreen_ = name;
  const RECT screen = toRect(rect);
  for (CQuickLauncher* launcher : {&leftLauncher_, &rightLauncher_}) {
    launcher->setScreen(&screen, name, dpiX, dpiY);
    launcher->setRecordingState(getRecordingState(), false);
  }
  refreshLauncherClaim();
}

void CMainWnd::showQuickLaunchers(BOOL show) {
  if (!show) {
    for (CQuickLauncher* launcher : {&leftLauncher_, &rightLauncher_}) {
      if (launcher->GetSafeHwnd()) launcher->DestroyWindow();
    }
    hookClaim_.setBars(nullptr, nullptr);
    return;
  }
  if (!launcherPictures_) launcherPictures_ = std::make_unique<LauncherPictures>(parts_.resources);
  CQuickLauncher::Parts launcherParts = launcherSeams;
  launcherParts.profile = parts_.profile;
  launcherParts.pictures = launcherPictures_.get();
  if (!launcherParts.commandTarget) launcherParts.commandTarget = GetSafeHwnd();
  launcherParts.changed = [this] { refreshLauncherClaim(); };
  leftLauncher_.setParts(launcherParts);
  rightLauncher_.setParts(launcherParts);
  if (!leftLauncher_.GetSafeHwnd() && !leftLauncher_.create(1, &rightLauncher_)) {
    quillora::logError(QX_HERE, "QL", "left quick launcher not made");
  }
  if (!rightLauncher_.GetSafeHwnd() && !rightLauncher_.create(0, &leftLauncher_)) {
    quillora::logError(QX_HERE, "QL", "right quick launcher not made");
  }
  // A launcher made while the idle screen is known stands on it at once.
  screens::MonitorInfo monitor;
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
  installBoardHotKeys(parts_.profile->GetProfileInt(CString(L"Hotkeys"), CString(L"Use"), 1) != 0);
  // No board view needs the sensor's instant mode any more; another process may.
  if (!openSensor()) return;
  const bool othersNeedIt = (sensorState_ & ~view::kBoardViewBits) != 0;
  sensorState_ &= ~view::kBoardViewBits;
  if (!othersNeedIt) deviceControl(view::kInstantModeOff, TRUE, view::kInstantModeTimeoutMs);
}

void CMainWnd::tellAdvice(const screens::MonitorInfo* target, intptr_t groupWindow) {
  const HWND advice = parts_.adviceWindow ? parts_.adviceWindow() : boardAdviceWindow();
  if (!advice) return;
  RECT rect = {};
  AdviceTarget message = {nullptr, 0, 0};
  if (target) {
    rect = toRect(target->rect);
    message = {&rect, static_cast<UINT>(target->dpiX), static_cast<UINT>(target->dpiY)};
  }
  sendInProcess(advice, kAdviceTargetMessage, reinterpret_cast<WPARAM>(&message), static_cast<LPARAM>(groupWindow));
}

bool CMainWnd::storeBusy() { return !storage_ || storage_->HasNotify(); }

bool CMainWnd::movePopup(const screens::ScreenRect& rect) {
  if (!popup_) return false;
  const RECT screen = toRect(rect);
  popup_->moveToScreen(&screen);
  return true;
}

void CMainWnd::noticeStoreInUse() { showAdviceBox(platform_windows::GetText(L"Advices", L"NOTI_USEDB"), 2, 0, 0); }

bool CMainWnd::enabled() { return GetSafeHwnd() && IsWindowEnabled(); }

// --- popups ---

BOOL CMainWnd::openPopup(int32_t kind, const RECT& screen, const std::function<CommonDlg*()>& make) {
  const screens::PopupStep step = screens::popupStep(popup_ ? popup_->kind() : screens::kNoPopup, kind);
  if (step.moveCurrent && popup_) popup_->moveToScreen(&screen);
  if (step.deleteCurrent) deletePopup();
  if (!step.open) return FALSE;
  popup_ = make();
  return TRUE;
}

void CMainWnd::popupDestroyed(CommonDlg* popup) {
  if (popup_ == popup) popup_ = nullptr;
}

void CMainWnd::deletePopup() {
  CommonDlg* popup = popup_;
  popup_ = nullptr;
  delete popup;
}

// --- MainWndServices ---

int32_t CMainWnd::screenCount() { return table_.count(); }

view::ScreenInfo CMainWnd::screen(int32_t index) {
  const screens::ScreenTable::Record& record = table_.at(index);
  screens::MonitorInfo monitor;
  (parts_.monitors ? *parts_.monitors : *systemMonitors_).find(record.name, monitor);
  return {CString(record.name.c_str()), toRect(record.rect), monitor.dpiX, monitor.dpiY,
          record.state == screens::kIdle ? screens::kNothing : record.state, record.recorderId,
          record.group ? static_cast<GroupHandle*>(record.group)->group() : nullptr};
}

quillora::JObject::Ptr<quillora::dataspace::DirectBinaryIO> CMainWnd::getDirectBinaryIO(BOOL force) {
  if (!storage_) return nullptr;
  if (!force && storage_->HasNotify()) {
    if (popup_) {
      screens::MonitorInfo monitor;
      if ((parts_.monitors ? *parts_.monitors : *systemMonitors_).find(table_.currentScreen(), monitor)) {
        movePopup(monitor.rect);
      }
    }
    noticeStoreInUse();
    return nullptr;
  }
  return new quillora::dataspace::DirectBinaryIO(quillora::JObject::Ptr<quillora::dataspace::BinaryIO>(storage_.get()));
}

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
  std::unique_ptr<GroupHandle> handle = std::move(it->second);
  groups_.erase(it);
  table_.onGroupDestroyed(handle.get());
}

int32_t CMainWnd::getScreenRecorder(view::CViewGroup* group) {
  GroupHandle* handle = group ? handleOf(group) : nullptr;
  for (int32_t i = table_.count() - 1; i >= 0; --i) {
    const screens::ScreenTable::Record& record = table_.at(i);
    if (group ? record.group == handle && handle : record.recorderId != 0) return record.recorderId;
  }
  return 0;
}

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


void CMainWnd::showSettingDialog(const RECT*) { quillora::logInfo(QX_HERE, "Main", "settings window not built"); }
void CMainWnd::showNotePrintDialog(const RECT*, BOOL) {
  quillora::logInfo(QX_HERE, "Main", "print window not built");
}
void CMainWnd::showDatabaseDialog(const RECT*) { quillora::logInfo(QX_HERE, "Main", "backup window not built"); }

void CMainWnd::showNotice(const CString& text, int32_t kind) { main::showAdviceBox(text, kind, -1, 0); }

void CMainWnd::askToConfirm(const CString& text, uint32_t yesCommand) {
  main::showConfirmBox(text, static_cast<int32_t>(yesCommand));
}

void CMainWnd::setHotkeys(const view::Hotkey* table, int32_t count) {
  std::vector<hooks::HotKey> entries;
  for (int32_t i = 0; table && i < count; ++i) entries.push_back({table[i].modifiers, table[i].virtualKey, table[i].command});
  hookControl(kHookSetTable, static_cast<INT_PTR>(entries.size()), entries.data());
}

void CMainWnd::postCommand(uint32_t command) { PostMessage(WM_COMMAND, command); }

int32_t CMainWnd::deviceControl(const char* command, BOOL async, int32_t timeoutMs) {
  return parts_.sensorCommand ? parts_.sensorCommand(command, async, timeoutMs) : -1;
}

BOOL CMainWnd::openSensor() {
  if (!sensorOpen_) sensorOpen_ = parts_.openSensor && parts_.openSensor();
  return sensorOpen_ ? TRUE : FALSE;
}

}  // namespace main
