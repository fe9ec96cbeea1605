// The remote server's window: a hidden 1 x 1 popup the host takes through
// setRemoteWindowCreator and the board finds by its class. It owns the phone's TCP server,
// turns the phone's requests into host remote codes, and the board's answers (WM_COPYDATA)
// into replies and files for the phone. A new phone acts only once the presenter allowed
// it on the board's confirm box, whose answer names the phone's address and the number of
// the question it answers.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

#include "classlib/CString.h"
#include "os/Mutex.h"
#include "os/SocketAddress.h"
#include "platform/net/Clock.h"
#include "platform_windows/host/SharedInterface.h"
#include "remote/server/RemoteServerSocketContainer.h"
#include "remote/window/OutgoingFiles.h"

namespace remotesvr {

// What the mode takes from outside; tests replace each part.
struct RemoteServerParts {
  SharedInterface* host = nullptr;  // not owned
  quillora::os::SocketAddress listenOn =
      quillora::os::SocketAddress::ipv4(0, quillora::remote::RemoteServerSocketContainer::kPort);
  quillora::net::Clock* clock = nullptr;  // not owned; null: the system's
  std::wstring outgoingFolder;            // empty: outgoingFolder()
  std::function<DWORD()> boardProcess;    // null: boardProcess()
};

class CRemoteSvrMainWnd : public quillora::remote::RemoteServerSocketContainer {
 public:
  static constexpr UINT kHostCommand = WM_USER + 500;  // 1524
  static constexpr WPARAM kWindowQuery = 31986;
  static constexpr UINT kRemoteMessage = WM_USER + 505;  // 1529
  static constexpr WPARAM kDropApp = 53597;
  // The confirm box's commands; its answers come as host::kQuestionYes and
  // host::kQuestionClosed (platform_windows/host/QuestionAnswer.h), relayed by the
  // board's main window.
  static constexpr int32_t kAllowPhone = 32880;
  static constexpr int32_t kDenyPhone = 32881;
  // From the receive thread: wParam the question's number, lParam the phone's IPv4 address.
  static constexpr UINT kAskApproval = WM_APP + 22;

  static constexpr int32_t kStateNoApp = static_cast<int32_t>(0x80000000u);
  static constexpr int32_t kStateApp = 0x40000000;

  CRemoteSvrMainWnd(int32_t modeArgument, const RemoteServerParts& parts);
  ~CRemoteSvrMainWnd() override;
  CRemoteSvrMainWnd(const CRemoteSvrMainWnd&) = delete;
  CRemoteSvrMainWnd& operator=(const CRemoteSvrMainWnd&) = delete;

  // The TCP server (the mode runs on without it when the port is taken), the host's
  // window and the "SvrOn" advice; FALSE (the server stopped) when the host made no window.
  BOOL start();
  HWND window() const { return window_; }

  // The window-creating function handed to the host: it makes the window of the object
  // being started.
  static HWND createRemoteServerWindow();

 protected:
  void onConnect(uint32_t peer) override;
  void onDisconnect(uint32_t peer) override;
  void onCommand(uint32_t peer, const char* text, size_t length) override;
  void onUpload(uint32_t peer, uint8_t kind, uint32_t size) override;
  void onSendQueued() override;
  void onSendProgress(int percent) override;
  void onReceiveProgress(uint8_t kind, int percent) override;
  void onApprovalNeeded(uint32_t peer, uint32_t question) override;

 private:
  CRemoteSvrMainWnd(int32_t modeArgument, const RemoteServerParts& parts, std::wstring staging);
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT onCopyData(HWND sender, const COPYDATASTRUCT* data);
  LRESULT queueFile(HWND sender, const COPYDATASTRUCT* data);
  void askApproval(uint32_t peer, uint32_t question);
  void onDestroy();
  void advise(const CString& text);
  bool reply(const std::string& text);

  const int32_t modeArgument_;
  const std::wstring staging_;  // where an upload is written as it arrives
  SharedInterface* const host_;
  std::function<DWORD()> boardProcess_;
  HWND window_ = nullptr;
  std::atomic<HWND> postTo_{nullptr};
  quillora::os::Mutex queueLock_;
  OutgoingQueue queue_;                      // under queueLock_
  std::atomic<HWND> progressWindow_{nullptr};  // of the file being sent
  int lastSendPercent_ = 0;                  // send thread
  int lastReceivePercent_ = 0;               // under the callback lock
};

}  // namespace remotesvr
