// The cast client's hidden window, which the host takes through setCastWindowCreator: it
// owns the MDP session, the cast dialog and the key window, and carries the client's
// state (standby, connecting, connected). The session's receive thread only posts: every
// state change, host call and profile write happens here on the UI thread, and an event
// of an older session is dropped.
#pragma once

#include <windows.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "cast/client/CastClientSystem.h"
#include "cast/client/CastDialogOwner.h"
#include "cast/handshake/CastClientLink.h"
#include "cast/handshake/ClientHandshake.h"
#include "cast/model/ClientSession.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "platform_windows/host/SharedInterface.h"

namespace cast {

class DQuilloraCast;
class DInputKey;

// What the mode takes from outside; tests replace each part.
struct CastClientParts {
  SharedInterface* host = nullptr;        // not owned
  CProfile* profile = nullptr;            // not owned; null: the process's profile
  CastClientSystem* system = nullptr;     // not owned; null: the real one
  quillora::net::Clock* clock = nullptr;  // not owned; null: the system's tick count
  uint32_t waitMs = 1000;                 // one receive wait of the session
  CastDialogSettings dialog;              // the cast dialog's discovery and name lookup
};

class CCastWnd : public CastDialogOwner, private quillora::cast::CastClientLink::Poster {
 public:
  static constexpr WORD kExit = 32864;
  static constexpr WORD kConnectTo = 32866;
  static constexpr WORD kUpdateTexts = 32867;
  static constexpr WORD kInputKey = 32868;
  static constexpr WORD kBackToStandby = 32869;
  static constexpr WORD kDisconnect = 32870;
  static constexpr UINT kHostCommand = WM_USER + 500;  // 1524
  static constexpr WPARAM kReloadLanguage = 34365;
  static constexpr UINT kCastMessage = WM_USER + 503;  // 1527
  static constexpr WPARAM kRightClick = 13555;
  static constexpr WPARAM kShowWindows = 32692;
  static constexpr UINT kSessionEvent = WM_APP + 31;  // lParam: ClientEvent* (the handler frees it)

  explicit CCastWnd(const CastClientParts& parts);
  ~CCastWnd() override;
  CCastWnd(const CCastWnd&) = delete;
  CCastWnd& operator=(const CCastWnd&) = delete;

  // Hands the creator to the host, which makes the window; FALSE when it did not.
  BOOL start();
  HWND window() const override { return window_; }

  // The dialog's start: the server, the typed text that named it (empty: a discovered
  // server) and the server's name until a reply names it (empty: kept), then "Connect
  // To" is posted.
  void setCastTarget(const quillora::os::SocketAddress& server, const CString& typed, const CString& name) override;
  void setCastTarget(const quillora::os::SocketAddress& server, const CString& typed) {
    setCastTarget(server, typed, CString());
  }

  // Offered every message before it is dispatched: Enter and Esc of the key window and
  // of the dialog. TRUE when taken.
  BOOL preTranslate(const MSG& msg);

  int32_t state() const override { return state_; }
  const CString& serverName() const override { return serverName_; }
  SharedInterface* host() const override { return host_; }
  CProfile& profile() const override { return profile_; }
  CastClientSystem& system() const override { return system_; }
  const CastDialogSettings& dialogSettings() const override { return dialogSettings_; }
  int32_t countdownSeconds() const { return countdown_; }
  DQuilloraCast* dialog() const { return dialog_; }
  DInputKey* keyWindow() const { return keyWindow_; }
  quillora::cast::CastClientLink& session() { return link_; }

  // The window-creating function handed to the host.
  static HWND createCastWindow();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void onCommand(WORD command);
  void onConnectTo();
  void onInputKey();
  void onBackToStandby();
  void onDisconnect();
  void onHostCommand(WPARAM wParam, LPARAM lParam);
  void onCastMessage(WPARAM wParam, LPARAM lParam);
  void onDestroy();
  void onSessionEvent(std::unique_ptr<quillora::cast::ClientEvent> event);
  void onReply(const quillora::cast::ClientEvent& event);
  void onAccepted();
  // The server's session token: state 3 is reported again with the server and the token,
  // so that the host can carry the pictures there.
  void onSessionToken(const std::string& token);
  void onClosed(uint8_t reason);
  void openDialog(bool standby);
  void closeDialog();
  void closeKeyWindow();
  void reportState(int32_t state, int32_t count = 0, const POINT* centres = nullptr);
  void advise(const CString& text);

  // Receive thread (or the thread that stops the session): posts only.
  void post(std::unique_ptr<quillora::cast::ClientEvent> event) override;

  SharedInterface* const host_;
  CProfile& profile_;
  CastClientSystem& system_;
  const CastDialogSettings dialogSettings_;
  HWND window_ = nullptr;
  std::atomic<HWND> postTo_{nullptr};
  // UI thread only from here on.
  int32_t state_ = 0;
  int32_t countdown_ = quillora::cast::kCountdownDefault;
  uint32_t stoppedSession_ = 0;  // the session "Back to Standby" ended
  quillora::os::SocketAddress serverAddress_;
  CString pendingTypedServer_;
  CString serverName_;
  CString userName_;
  std::vector<quillora::cast::ClientMonitor> chosen_;
  std::vector<POINT> reportedCentres_;  // of the last state 3 report
  DQuilloraCast* dialog_ = nullptr;      // owned through its window
  DInputKey* keyWindow_ = nullptr;       // owned through its window
  quillora::cast::CastClientLink link_;
};

}  // namespace cast
