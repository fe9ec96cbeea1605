#pragma once
// The hidden window that carries what the sensor reports to the thread that opened it:
// a top-level popup of the class "MORVANT_MSG_WND" whose procedure hands the device's
// messages and timers to its notify.
// clang-format off
#include <windows.h>
// clang-format on

namespace qm8_hid_library {

class CATLMsgWnd {
 public:
  class IMsgNotify {
   public:
    virtual ~IMsgNotify() = default;
    virtual void OnPacketMessage(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnStateMessage(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnDisconnectMessage(WPARAM wParam, LPARAM lParam) = 0;
    virtual void OnTimerMessage(UINT_PTR timerId, LPARAM lParam) = 0;
  };

  static constexpr UINT kStateMessage = 0x3400;
  static constexpr UINT kPacketMessage = 0x3401;
  static constexpr UINT kDisconnectMessage = 0x3402;
  static constexpr wchar_t kClassName[] = L"MORVANT_MSG_WND";

  explicit CATLMsgWnd(IMsgNotify* notify) : notify_(notify) {}  // notify not owned
  ~CATLMsgWnd() { Destroy(); }
  CATLMsgWnd(const CATLMsgWnd&) = delete;
  CATLMsgWnd& operator=(const CATLMsgWnd&) = delete;

  // On the calling thread, which then owns the window; false (error traced) on failure.
  bool Create();
  void Destroy();
  bool IsWindow() const { return hwnd_ != nullptr && ::IsWindow(hwnd_); }
  HWND Hwnd() const { return hwnd_; }

 private:
  static LRESULT CALLBACK WindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
  static bool RegisterOnce(HINSTANCE instance);

  IMsgNotify* notify_;
  HWND hwnd_ = nullptr;
};

}  // namespace qm8_hid_library
