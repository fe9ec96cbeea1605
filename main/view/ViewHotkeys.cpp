/*
 * Builds the hotkey tables for annotation, page and split views and hands one to the main window.
 * Each table joins fixed keys with an exit key read from the profile. The annotation and page
 * tables also share the tool keys at their start and the board keys at their end.
 */
#include "main/view/ViewHotkeys.h"

#include <windows.h>

#include "platform/Log.h"

namespace main {
namespace view {

namespace {

constexpr uint8_t kCtrl = 1, kShift = 2, kAlt = 4;
constexpr uint8_t kAll = kCtrl | kShift | kAlt;
constexpr uint32_t kDefaultExit = VK_ESCAPE;

// The keys both tables open with: pens, eraser and clearing by Ctrl+Shift+Alt with F1-F6
// or 1-4, and the plain keys ` and 1-4.
void addToolKeys(std::vector<Hotkey>& table) {
  using namespace hotkey;
  // Indexed by F-key offset: F4 and F5 take the eraser and clearing, so the fourth pen falls on
  // F6.
  const uint16_t fKeys[] = {kSelectPen1, kSelectPen1 + 1, kSelectPen1 + 2, kSelectEraser, kEraserAll, kSelectPen1 + 3};
  for (int i = 0; i < 6; ++i) table.push_back({kAll, static_cast<uint8_t>(VK_F1 + i), fKeys[i]});
  // The additions here rely on the four pen commands having consecutive ids: '3' gives kSelectPen1
  // + 2.
  for (int i = 0; i < 4; ++i) table.push_back({kAll, static_cast<uint8_t>('1' + i), static_cast<uint16_t>(kSelectPen1 + i)});
  table.push_back({0, VK_OEM_3, kSelectEraser});
  for (int i = 0; i < 4; ++i) table.push_back({0, static_cast<uint8_t>('1' + i), static_cast<uint16_t>(kSelectPen1 + i)});
}

// Recording and the camera, the same in both tables, last.
void addBoardKeys(std::vector<Hotkey>& table) {
  table.push_back({kAll, 'R', hotkey::kStartStopRecord});
  table.push_back({kAll, 'P', hotkey::kPauseResumeRecord});
  table.push_back({kAll, 'C', hotkey::kToggleVideoCam});
}

}  // namespace

Hotkey exitHotkey(uint32_t stored) {
  // Modifiers sit in bits 16 to 23 and the virtual key in the low byte; other bits are dropped.
  // 0x00030051 means Ctrl+Shift+Q, and the default VK_ESCAPE means Escape with no modifiers.
  return {static_cast<uint8_t>(stored >> 16), static_cast<uint8_t>(stored & 0xFF), hotkey::kExit};
}

std::vector<Hotkey> annotationHotkeys(CProfile& profile) {
  using namespace hotkey;
  std::vector<Hotkey> table;
  addToolKeys(table);
  table.push_back({kAll, VK_F7, kSelectPen});
  table.push_back({kAll, VK_F8, kSelectCrop});
  table.push_back({kCtrl, 'Z', kUndo});
  table.push_back({kCtrl, 'Y', kRedo});
  table.push_back({kCtrl | kShift, 'Q', kExit});
  // Split views read this same entry, so changing it moves the exit key in both; pages have their
  // own, Note_Exit.
  table.push_back(exitHotkey(profile.GetProfileInt(L"Hotkeys", L"InstMode_Exit", kDefaultExit)));
  addBoardKeys(table);
  return table;
}

std::vector<Hotkey> pageHotkeys(CProfile& profile) {
  using namespace hotkey;
  std::vector<Hotkey> table;
  addToolKeys(table);
  table.push_back({kAll, VK_F9, kSelectPen});
  table.push_back({kCtrl, 'Z', kUndo});
  table.push_back({kCtrl, 'Y', kRedo});
  table.push_back({kCtrl, 'P', kPrint});
  table.push_back({0, VK_PRIOR, kPageUp});
  table.push_back({0, VK_NEXT, kPageDown});
  table.push_back({0, VK_LEFT, kPageUp});
  table.push_back({0, VK_RIGHT, kPageDown});
  // Plain F5 differs from the clearing key on F5 by its modifiers alone.
  table.push_back({0, VK_F5, kAddRightPage});
  table.push_back({kCtrl | kShift, 'Q', kExit});
  table.push_back(exitHotkey(profile.GetProfileInt(L"Hotkeys", L"Note_Exit", kDefaultExit)));
  addBoardKeys(table);
  return table;
}

std::vector<Hotkey> splitHotkeys(CProfile& profile) {
  using namespace hotkey;
  // The panes share no pen or page keys: only the way out.
  return {{kCtrl | kShift, 'Q', kExit}, exitHotkey(profile.GetProfileInt(L"Hotkeys", L"InstMode_Exit", kDefaultExit))};
}

void installViewHotkeys(const std::vector<Hotkey>& table, CProfile& profile, const char* category) {
  // A missing entry counts as on. When off, the window still gets a call, with a count of zero.
  const bool use = profile.GetProfileInt(L"Hotkeys", L"Use", 1) != 0;
  quillora::logInfo(QX_HERE, category, "ActiveHotKeys");
  if (MainWndServices* wnd = mainWnd()) wnd->setHotkeys(table.data(), use ? static_cast<int32_t>(table.size()) : 0);
}

}  // namespace view
}  // namespace main
