// The Remote page (kind 6, template 1147): the remote-control server on or off, and this
// computer's address as a QR code that the phone app scans to reach the server. The
// address is the last of the host entry's IPv4 addresses; without one the code view
// shows a red cross and the server cannot be switched. The server is switched by the
// host; the profile (Remote\SvrStart) follows only when the host did it. The cast server
// (which receives casts from other PCs) is switched the same way, through the host's cast
// code 8, and Cast\SvrStart follows. The remote mode's settings window shows the same page
// without the cast server's box. UI thread only.
#pragma once

#include <string>
#include <vector>

#include "classlib/CProfile.h"
#include "classlib/wnd/CStatic.h"
#include "main/dialogs/settings/DSettingPage.h"
#include "main/dialogs/settings/PageSeams.h"

namespace main::setting {

class DSettingRemote : public DSettingPage {
  DECLARE_DYNAMIC(DSettingRemote)

 public:
  // The code view on control 2178: the modules of one code, painted off-screen, never
  // mirrored (a mirrored code does not scan everywhere).
  class CServerQRCode : public CStatic {
   public:
    // size x size bytes, row by row from the top, non-zero dark; size 0 clears the code.
    void setModules(int size, const char* modules);
    int size() const { return size_; }
    const std::vector<char>& modules() const { return modules_; }

   protected:
    void OnPaint();
    LRESULT OnPrintClient(WPARAM dc, LPARAM flags);

    DECLARE_MESSAGE_MAP()

   private:
    void paintInto(HDC dc);

    std::vector<char> modules_;
    int size_ = 0;
  };

  // owner may be null (the remote mode's window); profile not owned. castBox: the cast
  // server's box shows (the board's settings, not the phone remote's window).
  DSettingRemote(SettingsOwner* owner, CProfile* profile, AddressList addresses = systemAddresses,
                 bool castBox = true);

  // Texts, address, code and the server box from the profile.
  void refresh() override;
  void applyTexts();

  CServerQRCode& codeView() { return code_; }
  // The address the code shows; empty without one.
  const std::string& address() const { return address_; }

 protected:
  void DoDataExchange(CDataExchange* dx) override;
  int32_t layOut(int32_t b, int32_t clientWidth) override;
  void OnStartServer();
  void OnStartCastServer();

  DECLARE_MESSAGE_MAP()

 private:
  void showServerState();
  void showCastServerState();

  CProfile* profile_;  // not owned
  AddressList addresses_;
  CServerQRCode code_;
  int start_ = 0;  // the server box, by data exchange
  const bool castBox_;
  std::string address_;
};

}  // namespace main::setting
