// The hot-key tables of the drawing views, handed to the main window's keyboard hook when
// a view's group is activated: the annotation view's 24 keys, the page views' 29 and split
// mode's way out.
// Exit's key is the user's, kept in the profile section "Hotkeys" as
// (modifiers << 16) | virtual key. UI thread only.
#pragma once

#include <cstdint>
#include <vector>

#include "classlib/CProfile.h"
#include "main/view/MainWndServices.h"

namespace main {
namespace view {

// The commands the tables post (menu 1000, popup "Hotkey").
namespace hotkey {
enum Command : uint16_t {
  kSelectPen = 32787,   // the tool list's selected pen again
  kSelectPen1 = 32788,  // .. 32791: pens 1 to 4
  kSelectEraser = 32792,
  kEraserAll = 32793,
  kSelectCrop = 32794,
  kExit = 32795,
  kUndo = 32796,
  kPageUp = 32797,
  kRedo = 32798,
  kPageDown = 32799,
  kPrint = 32844,
  kToggleVideoCam = 32846,
  kAddRightPage = 32858,
  kStartStopRecord = 32859,
  kPauseResumeRecord = 32873,
};
}  // namespace hotkey

// Exit's entry from a stored (modifiers << 16) | virtual key.
Hotkey exitHotkey(uint32_t stored);
// The annotation view's table; Exit from "Hotkeys"\"InstMode_Exit" (default Esc).
std::vector<Hotkey> annotationHotkeys(CProfile& profile);
// The page views' table; Exit from "Hotkeys"\"Note_Exit" (default Esc).
std::vector<Hotkey> pageHotkeys(CProfile& profile);
// Split mode's table: Exit only, from "Hotkeys"\"InstMode_Exit" (default Esc), and
// Ctrl+Shift+Q.
std::vector<Hotkey> splitHotkeys(CProfile& profile);
// Hands the table to the main window's hook, with count 0 when "Hotkeys"\"Use" (default
// 1) is 0; traced "ActiveHotKeys" under category. Nothing without a main window.
void installViewHotkeys(const std::vector<Hotkey>& table, CProfile& profile, const char* category);

}  // namespace view
}  // namespace main
