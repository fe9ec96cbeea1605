// The cast server's window: a 1 x 1 popup with an empty region, moved over the display
// the pictures go to, which the host takes through setCastWindowCreator. It owns the
// handshake server and the LAN announcement, and shows the key window while a client
// waits for its key.
#pragma once

#include <windows.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "cast/handshake/HandshakeServer.h"
#include "castsvr/CastServerSystem.h"
#include "castsvr/ConKeyWnd.h"
#include "classlib/CProfile.h"
#include "platform/net/wDiscovery.h"
#include "platform_windows/host/SharedInterface.h"

namespace castsvr {

namespace os = quillora::os;

// What the mode takes from outside; tests replace each part.
struct CastServerParts {
  SharedInterface* host = nullptr;           // not owned
  CProfile* profile = nullptr;               // not owned; null: the process's profile
  CastServerSystem* system = nullptr;        // not owned; null: the real one
  quillora::cast::KeySource* keys = nullptr;  // not owned; null: the system's
  quillora::net::Clock* clock = nullptr;     // not owned; null: the system's tick count
  // Where the MDP server receives; port 0 here: the profile's Cast\SvrPort (2124).
  os::SocketAddress local = os::SocketAddress::ipv4(0, 0);
  quillora::net::wDiscovery::Settings discovery;
};

class CCastSvrMainWnd : private quillora::cast::HandshakeServer::Listener {
 public:
  static constexpr UINT kCastMessage = WM_USER + 503;  // 1527
  static constexpr WPARAM kCastServerSettings = 37343;
  static constexpr WORD kShowKey = 32871;
  static constexpr WORD kHideKey = 32872;
  static constexpr UINT kAdvice = WM_APP + 21;  // wParam kind, lParam CString* (the handler frees it)
  // wParam 1 accepted / 0 left, lParam PeerNote* (the handler frees it)
  static constexpr UINT kPeerEvent = WM_APP + 22;
  static constexpr int32_t kNothingPlaced = -1000;

  CCastSvrMainWnd(int32_t modeArgument, const CastServerParts& parts);
  ~CCastSvrMainWnd() override;
  CCastSvrMainWnd(const CCastSvrMainWnd&) = delete;
  CCastSvrMainWnd& operator=(const CCastSvrMainWnd&) = delete;

  // The MDP server, the host's window, the announcement and the "SvrOn" advice; FALSE
  // (the MDP server stopped) when the host made no window.
  BOOL start();
  HWND window() const { return window_; }
  ConKeyWnd& keyWindow() { return keyWindow_; }
  quillora::cast::HandshakeServer& server() { return server_; }
  quillora::net::wDiscovery& discovery() { return discovery_; }
  const std::array<uint8_t, 6>& announcement() const { return payload_; }
  const std::string& serverName() const { return name_; }

  // The window-creating function handed to the host: it makes the window of the object
  // being started.
  static HWND createCastServerWindow();

 private:
  static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
  LRESULT handle(UINT message, WPARAM wParam, LPARAM lParam);
  void place();
  void onCopyData(const COPYDATASTRUCT* data);
  void onCastMessage(LPARAM lParam);
  void onShowKey(std::string* key);
  void onDestroy();
  void announce();
  // text with "$USER$" replaced by name, as an advice of kind.
  void advise(CString text, const std::string& name, int32_t kind);
  std::string configuredName();

  // Receive thread: only posts.
  void keyWindowChanged(bool waiting, std::string key) override;
  void userConnected(std::string name) override;
  void userRefused(std::string name) override;
  void peerAccepted(const quillora::os::SocketAddress& peer, std::string session) override;
  void peerLeft(const quillora::os::SocketAddress& peer) override;
  void postAdvice(const std::string& name, int32_t kind);
  // UI thread: the host hears of an accepted or departed peer (cast 9 / cast 10).
  void onPeerEvent(bool accepted, const quillora::os::SocketAddress& peer, const std::string& session);

  const int32_t modeArgument_;
  SharedInterface* const host_;
  CProfile& profile_;
  CastServerSystem& system_;
  std::string name_;
  int32_t displayCache_ = kNothingPlaced;
  std::array<uint8_t, 6> payload_{};
  HWND window_ = nullptr;
  std::atomic<HWND> postTo_{nullptr};
  ConKeyWnd keyWindow_;
  quillora::cast::HandshakeServer server_;
  quillora::net::wDiscovery discovery_;
};

}  // namespace castsvr
