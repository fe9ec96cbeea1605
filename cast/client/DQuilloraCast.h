// The cast dialog, the one visible window of the cast client. Standby mode: the user
// name, the servers heard on the LAN (discovery queries at once and every 3,000 ms,
// events as WM_COPYDATA records from the host) and a typed address, and "Connect".
// Connected mode: "Connecting ..." over everything until the client is connected, and
// "Disconnect". Closing a standby dialog ends the client; closing a connected-mode one
// only removes it. A typed name is looked up on a worker thread (3-s limit); dotted
// addresses and "localhost" need no lookup. Typed addresses are remembered once a
// server accepted them and offered again in the typed-address list. The object deletes itself after its window is
// destroyed and clears its owner's pointer. UI thread only.
#pragma once

#include <windows.h>

#include <memory>

#include "cast/client/CastDialogOwner.h"
#include "cast/client/CastStartButton.h"
#include "cast/client/CxInputSvrList.h"
#include "cast/client/CxScreens.h"
#include "cast/client/CxSubnetSvrList.h"
#include "cast/model/NameResolution.h"
#include "platform/net/wDiscovery.h"
#include "platform_windows/gdi/CVkBitmap.h"
#include "platform_windows/gui/CQuilloraWindow.h"
#include "platform_windows/gui/CxEdit.h"

namespace cast {

class DQuilloraCast : public platform_windows::CQuilloraWindow {
 public:
  static constexpr const wchar_t* kClassName = L"Quillora 3.0 : Cast dialog";
  static constexpr int kWidth96 = 600;
  static constexpr int kHeight96 = 400;
  static constexpr int kStartId = 3000;
  static constexpr int kUserNameId = 3100;
  static constexpr int kSubnetListId = CxSubnetSvrList::kId;
  static constexpr int kTypedListId = CxInputSvrList::kId;
  static constexpr UINT_PTR kDiscoveryTimer = 220;
  static constexpr UINT kDiscoveryMs = 3000;
  static constexpr UINT_PTR kLookupTimer = 221;
  static constexpr UINT kLookupMs = 50;
  static constexpr int32_t kNotifyDiscoveryWindow = 11;
  static constexpr ULONG_PTR kDiscoveryRecord = 1;
  // The selected source.
  static constexpr int kNoSource = -1;
  static constexpr int kDiscovered = 0;
  static constexpr int kTyped = 1;

  using CxSubnetSvrList = cast::CxSubnetSvrList;
  using CxScreens = cast::CxScreens;
  using CxInputSvrList = cast::CxInputSvrList;
  using StartButton = CastStartButton;

  // Makes and shows the dialog; null when no window could be made.
  static DQuilloraCast* open(bool standby, CastDialogOwner& owner, DQuilloraCast** slot);

  void close() override;
  // The owner takes the dialog away: no "Exit" follows.
  void closeQuietly();
  // Whether hwnd is the window or one of its fields' edit boxes.
  BOOL owns(HWND hwnd) const;
  // Enter is the start button (ending an open edit first), Esc closes (or cancels an
  // open typed-address edit).
  void onKey(UINT key);
  bool standby() const { return standby_; }
  // The standby start with the picked list's text.
  void connect();

  void paintClient(CDC* dc, RECT content) override;

  // What tests look at.
  const platform_windows::CVkBitmap& backBuffer() const { return backBuffer_; }
  StartButton& startButton() { return start_; }
  CxSubnetSvrList& subnetList() { return subnetList_; }
  CxInputSvrList& typedList() { return typedList_; }
  platform_windows::CxEdit& userNameField() { return userName_; }
  const platform_windows::CxControl& screensTitle() const { return screensTitle_; }
  CxScreens& screens() { return screens_; }
  const platform_windows::CxControl& propertiesTitle() const { return propertiesTitle_; }
  const platform_windows::CxControl& userNameTitle() const { return userNameTitle_; }
  const platform_windows::CxControl& serverHeading() const { return serverHeading_; }
  int selectedSource() const { return source_; }
  bool lookingUp() const { return lookup_ && lookup_->pending(); }

 protected:
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
  void PostNcDestroy() override;

 private:
  DQuilloraCast(bool standby, CastDialogOwner& owner, DQuilloraCast** slot);
  CString title() const;
  void onCreate();
  void onDestroy();
  void updateTexts();
  void onCommand(WORD id, WORD code);
  void pick(int source);
  LRESULT onCopyData(const COPYDATASTRUCT* data);
  // Mouse input while the cover is up reaches only the captured control or the start
  // button; true when the message was taken.
  bool routeCovered(UINT message, WPARAM wParam, LPARAM lParam);
  bool covered() const;
  void startConnection(uint32_t address, uint16_t port, const CString& typed, const CString& name);
  void onLookupTimer();
  void adviseWrongAddress();

  bool standby_;
  CastDialogOwner& owner_;
  DQuilloraCast** slot_;
  platform_windows::CVkBitmap backBuffer_;
  int source_ = kNoSource;
  std::unique_ptr<quillora::net::wDiscovery> discovery_;
  std::unique_ptr<quillora::cast::NameResolution> lookup_;
  // The connection a name lookup is for.
  uint16_t lookupPort_ = 0;
  CString lookupTyped_;
  CString lookupName_;

  platform_windows::CxControl screensTitle_;
  CxScreens screens_;
  platform_windows::CxControl propertiesTitle_;
  platform_windows::CxControl userNameTitle_;
  platform_windows::CxEdit userName_;
  platform_windows::CxControl serverHeading_;
  CxSubnetSvrList subnetList_;
  CxInputSvrList typedList_;
  StartButton start_;
};

}  // namespace cast
