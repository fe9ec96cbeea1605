/*
 * Holds a low-level mouse hook and a low-level keyboard hook, turning mouse events into callback
 * calls and matching key-downs into WM_COMMAND messages posted to a target window. Both hook
 * procedures and the control functions share one HookState. Install and remove codes are sent to
 * the registered hook thread when they come from another thread, while the hot-key table is set on
 * the caller's thread. setUpHooks has to run first, because the install codes use the module it
 * stores.
 */
#include "main/hooks/BoardHooks.h"

#include <atomic>

#include "main/hooks/MouseButtonState.h"
#include "platform/Log.h"

namespace main {

namespace {

using hooks::HotKey;

// Set up by setUpHooks; the hook fields are the hook thread's once it runs.
struct HookState {
  std::atomic<HINSTANCE> module{nullptr};
  hooks::HotKeyTable table;
  std::atomic<HHOOK> mouseHook{nullptr};
  std::atomic<MouseHookCallback> mouseCallback{nullptr};
  hooks::MouseButtonState buttons;  // hook thread only
  std::atomic<HHOOK> keyboardHook{nullptr};
  // Outlives removal of the keyboard hook; tearDownHooks clears it.
  std::atomic<HWND> target{nullptr};
  std::atomic<DWORD> hookThread{0};
  std::atomic<HWND> hookWindow{nullptr};
};

HookState& state() {
  static HookState hookState;
  return hookState;
}

// The pointer is loaded once, so the null test and the call agree even if removeMouse clears it in
// between. No callback counts as a refusal, 0.
int32_t callMouseCallback(int32_t event, int32_t x, int32_t y) {
  const MouseHookCallback callback = state().mouseCallback.load();
  return callback ? callback(event, x, y) : 0;
}

void moveCursor(int32_t x, int32_t y) { SetCursorPos(x, y); }

LRESULT CALLBACK mouseProc(int code, WPARAM wParam, LPARAM lParam) {
  if (code < 0 || !state().mouseCallback.load()) return CallNextHookEx(nullptr, code, wParam, lParam);
  // The other hooks in the chain see the event before the board decides; their answer is dropped
  // when the board takes it.
  const LRESULT passed = CallNextHookEx(nullptr, code, wParam, lParam);
  const auto* info = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
  const hooks::MouseEvent event = hooks::mouseEventOf(static_cast<uint32_t>(wParam));
  // A non-zero return from a low-level hook stops the event from reaching its window.
  if (state().buttons.onEvent(event, info->pt.x, info->pt.y, callMouseCallback, moveCursor)) return 1;
  return passed;
}

// The modifiers held now; read at each key-down, so a key-up the hook missed (another
// desktop, a hook dropped for a while) cannot leave a modifier stuck.
uint8_t heldModifiers() {
  // The high bit of GetAsyncKeyState means the key is down now; the other bits are ignored.
  const auto down = [](int key) { return (GetAsyncKeyState(key) & 0x8000) != 0; };
  uint8_t held = 0;
  if (down(VK_CONTROL)) held |= hooks::kModCtrl;
  if (down(VK_SHIFT)) held |= hooks::kModShift;
  if (down(VK_MENU)) held |= hooks::kModAlt;
  if (down(VK_LWIN) || down(VK_RWIN)) held |= hooks::kModWin;
  return held;
}

// Whether the window in front is the board's: every board window lives on the thread of
// the hook's target (the main window).
bool boardInFront(HWND target) {
  const HWND front = GetForegroundWindow();
  return front && GetWindowThreadProcessId(front, nullptr) == GetWindowThreadProcessId(target, nullptr);
}

// Never swallows a key and traces no key codes.
LRESULT CALLBACK keyboardProc(int code, WPARAM wParam, LPARAM lParam) {
  const HWND target = state().target.load();
  // With Alt held a key-down can arrive as WM_SYSKEYDOWN, so both messages count.
  if (code >= 0 && code != 3 && target && (wParam == WM_KEYDOWN || wParam == WM_SYSKEYDOWN)) {
    const auto* info = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
    // The key being pressed is not in the key state yet.
    const uint8_t modifiers = heldModifiers() | hooks::modifierOfKey(info->vkCode);
    const uint16_t command = state().table.match(modifiers, static_cast<uint8_t>(info->vkCode));
    // A key without modifiers (1, Esc, the arrows) is the user's typing in another
    // program unless a board window is in front.
    if (command != 0 && (modifiers != 0 || boardInFront(target))) PostMessageW(target, WM_COMMAND, command, 0);
  }
  return CallNextHookEx(nullptr, code, wParam, lParam);
}

// False on the hook thread itself, which lets a forwarded code run there instead of being sent
// again.
bool onOtherThreadThanHooks() {
  const DWORD hookThread = state().hookThread.load();
  return hookThread != 0 && hookThread != GetCurrentThreadId() && state().hookWindow.load();
}

int32_t installMouse(MouseHookCallback callback) {
  HookState& s = state();
  // A second install keeps the first callback; a new one takes effect only after a removal.
  if (s.mouseHook.load()) return 1;
  // Stored before the hook exists, so the first event already finds its callback.
  s.mouseCallback.store(callback);
  // Thread id 0 covers every thread of the desktop. Windows calls a low-level hook on the thread
  // that installed it, which therefore has to pump messages.
  s.mouseHook.store(SetWindowsHookExW(WH_MOUSE_LL, mouseProc, s.module.load(), 0));
  if (!s.mouseHook.load()) {
    s.mouseCallback.store(nullptr);
    quillora::logError(QX_HERE, "Hooking", "mouse hook not installed: %lu", GetLastError());
    return 0;
  }
  return 1;
}

int32_t removeMouse() {
  HookState& s = state();
  s.buttons.clear();
  // The exchange hands the handle to one caller, so a repeated removal finds null and unhooks
  // nothing.
  if (const HHOOK hook = s.mouseHook.exchange(nullptr)) UnhookWindowsHookEx(hook);
  s.mouseCallback.store(nullptr);
  return 1;
}

int32_t installKeyboard(HWND target) {
  HookState& s = state();
  // Stored before the early return, so installing again redirects a hook that is already running
  // to the new target.
  s.target.store(target);
  if (s.keyboardHook.load()) return 1;
  s.keyboardHook.store(SetWindowsHookExW(WH_KEYBOARD_LL, keyboardProc, s.module.load(), 0));
  if (!s.keyboardHook.load()) {
    quillora::logError(QX_HERE, "Hooking", "keyboard hook not installed: %lu", GetLastError());
    return 0;
  }
  return 1;
}

int32_t removeKeyboard() {
  if (const HHOOK hook = state().keyboardHook.exchange(nullptr)) UnhookWindowsHookEx(hook);
  return 1;
}

}  // namespace

BOOL setUpHooks(HINSTANCE module) {
  state().module.store(module);
  state().table.set(nullptr, 0);
  return TRUE;
}

void tearDownHooks() {
  hookControl(kHookMouseRemove);
  hookControl(kHookKeyboardRemove);
  state().target.store(nullptr);
  state().table.set(nullptr, 0);
}

int32_t hookControl(int32_t code, INT_PTR argument, const void* pointer) {
  switch (code) {
    case kHookMouseInstall:
    case kHookMouseRemove:
    case kHookKeyboardInstall:
    case kHookKeyboardRemove:
      if (onOtherThreadThanHooks()) {
        // Blocks until the hook thread has answered and returns its result. The message has room
        // for the code and argument but not for pointer, which is why kHookSetTable is not
        // forwarded.
        return static_cast<int32_t>(
            SendMessageW(state().hookWindow.load(), kRunHookControl, static_cast<WPARAM>(code), argument));
      }
      break;
    default:
      break;
  }
  switch (code) {
    case kHookMouseInstall:
      return installMouse(reinterpret_cast<MouseHookCallback>(argument));
    case kHookMouseRemove:
      return removeMouse();
    case kHookKeyboardInstall:
      return installKeyboard(reinterpret_cast<HWND>(argument));
    case kHookKeyboardRemove:
      return removeKeyboard();
    case kHookSetTable:
      state().table.set(static_cast<const HotKey*>(pointer), static_cast<int32_t>(argument));
      return 1;
    default:
      return 0;
  }
}

void setHookThread(DWORD threadId, HWND window) {
  // The window goes in before the thread id, so a thread that reads the new id also finds its
  // window.
  state().hookWindow.store(window);
  state().hookThread.store(threadId);
}

void installBoardHotKeys(bool use) {
  constexpr uint8_t kAll = hooks::kModCtrl | hooks::kModShift | hooks::kModAlt;
  // The digits 1 to 4 repeat the commands of F1, F2, F3 and F6: Ctrl+Shift+Alt+4 sends 32786, as
  // F6 does.
  static const HotKey kBoardKeys[] = {
      {kAll, VK_F1, 32783}, {kAll, VK_F2, 32784},  {kAll, VK_F3, 32785},  {kAll, VK_F6, 32786},
      {kAll, '1', 32783},   {kAll, '2', 32784},    {kAll, '3', 32785},    {kAll, '4', 32786},
      {kAll, VK_F7, 32774}, {kAll, VK_F8, 32775},  {kAll, VK_F9, 32776},  {kAll, VK_F10, 32781},
      {kAll, VK_F11, 32878}, {kAll, 'R', 32859},   {kAll, 'P', 32873},    {kAll, 'C', 32846},
  };
  // A count of 0 empties the table, so turning the keys off needs no removal of the hook.
  const int32_t count = use ? static_cast<int32_t>(sizeof kBoardKeys / sizeof kBoardKeys[0]) : 0;
  quillora::logInfo(QX_HERE, "QL", "ActiveHotKeys %d", count);
  hookControl(kHookSetTable, count, kBoardKeys);
}

}  // namespace main
