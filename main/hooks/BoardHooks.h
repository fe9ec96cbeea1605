// The board's two low-level hooks and its hot-key table, reached through hookControl.
// Both hooks run on the hook thread, which pumps messages: a hook on the busy UI thread
// makes Windows wait for it and drop keys. Calls of codes 10, 11, 20 and 21 made on
// another thread are carried out there. One set per process.
#pragma once

#include <windows.h>

#include <cstdint>

#include "main/hooks/HotKeyTable.h"

namespace main {

enum HookCode : int32_t {
  kHookMouseInstall = 10,     // argument: MouseHookCallback -> 1 when a mouse hook exists
  kHookMouseRemove = 11,      // -> 1
  kHookKeyboardInstall = 20,  // argument: target HWND -> 1 when a keyboard hook exists
  kHookKeyboardRemove = 21,   // -> 1
  kHookSetTable = 22,         // argument: count, pointer: const hooks::HotKey* -> 1
};
// An entry without modifiers (a plain 1, Esc, Page Down) fires only while the window in
// front is one of the board's (made on the thread of the keyboard hook's target); the
// others fire whatever is in front.

// Called on the hook thread for every mouse event while set: (event, screen x, y);
// non-zero for a press keeps it from every window until the buttons are up.
using MouseHookCallback = int32_t (*)(int32_t event, int32_t x, int32_t y);

// Takes the module handle the hooks are set with. FALSE when the service cannot be set up.
BOOL setUpHooks(HINSTANCE module);
// Removes both hooks (on the thread that holds them), clears the buttons and the table.
void tearDownHooks();

int32_t hookControl(int32_t code, INT_PTR argument = 0, const void* pointer = nullptr);

// The thread that holds the hooks and its window, to which other threads hand the
// install and remove codes; 0 and null: every code runs on its caller.
void setHookThread(DWORD threadId, HWND window);
// The hook thread's window procedure answers this message by running
// hookControl(wParam, lParam).
constexpr UINT kRunHookControl = WM_APP + 0x145;

// The board's 16 hot keys (Ctrl+Shift+Alt with F1-F3, F6-F11, 1-4, R, P, C) when the
// profile's Hotkeys\Use is not 0, else none; traced as "ActiveHotKeys".
void installBoardHotKeys(bool use);

}  // namespace main
