// The cast dialog's stand-in until the real dialog is built: a framed window in the
// dialog's two modes that posts the dialog's commands to the client window. Standby:
// closing it ends the client; its connect hands the client a server (setCastTarget).
// Connected mode: titled with the server's name, Enter or its start posts "Disconnect",
// closing it only removes it. The object deletes itself after its window is destroyed
// and clears its owner's pointer. UI thread only.
#pragma once

#include <windows.h>

#include "classlib/CString.h"
#include "os/SocketAddress.h"
#include "platform_windows/gui/CQuilloraWindow.h"

namespace cast {

class CCastWnd;

class CastDialogStandIn : public platform_windows::CQuilloraWindow {
 public:
  static constexpr const wchar_t* kClassName = L"Quillora 3.0 : Cast dialog";
  static constexpr int kWidth96 = 600;
  static constexpr int kHeight96 = 400;
  static constexpr int kStartId = 3000;

  // Makes and shows the dialog; null when no window could be made.
  static CastDialogStandIn* open(bool standby, CCastWnd* owner, CastDialogStandIn** slot);

  void close() override;
  // The owner takes the dialog away: no "Exit" follows.
  void closeQuietly();
  // The standby start: the server and the typed text that named it (empty: a
  // discovered server).
  void connect(const quillora::os::SocketAddress& server, const CString& typed);

  BOOL owns(HWND hwnd) const { return hwnd && hwnd == m_hWnd; }
  // Enter starts, Esc closes.
  void onKey(UINT key);
  bool standby() const { return standby_; }

  void paintClient(CDC* dc, RECT content) override;

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  CastDialogStandIn(bool standby, CCastWnd* owner, CastDialogStandIn** slot);
  CString title() const;

  bool standby_;
  CCastWnd* owner_;  // not owned
  CastDialogStandIn** slot_;
};

}  // namespace cast
