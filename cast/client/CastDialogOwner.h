// What the cast dialog takes from the client window that owns it: the window commands
// go to, the client's state and server name, the start of a connection, and the parts
// it shares (host, profile, system). The client window is the one in use; the dialog's
// tests play it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "cast/client/CastClientSystem.h"
#include "cast/model/NameResolution.h"
#include "classlib/CProfile.h"
#include "classlib/CString.h"
#include "os/SocketAddress.h"
#include "platform/net/Clock.h"
#include "platform/net/NetworkAdapterSource.h"
#include "platform_windows/gui/GuiEnvironment.h"
#include "platform_windows/host/SharedInterface.h"

namespace cast {

// Where the dialog's discovery queries go and its own machine's addresses come from, and
// how a typed name is looked up; null or 0: the system's.
struct CastDialogSettings {
  quillora::net::NetworkAdapterSource* adapters = nullptr;  // not owned
  uint16_t discoveryPort = 0;                               // 0: the LAN discovery port
  quillora::net::Clock* clock = nullptr;                    // not owned; the name lookup's limit
  platform_windows::GuiEnvironment* environment = nullptr;  // not owned; the frame's DPI and time
  quillora::cast::NameResolution::Resolve resolve;          // empty: the system's name service
};

class CastDialogOwner {
 public:
  virtual ~CastDialogOwner() = default;
  virtual HWND window() const = 0;
  virtual int32_t state() const = 0;
  virtual const CString& serverName() const = 0;
  // The dialog's start: the server, the typed text (empty: a discovered server) and the
  // server's name for the titles; "Connect To" follows.
  virtual void setCastTarget(const quillora::os::SocketAddress& server, const CString& typed,
                             const CString& name) = 0;
  virtual SharedInterface* host() const = 0;
  virtual CProfile& profile() const = 0;
  virtual CastClientSystem& system() const = 0;
  virtual const CastDialogSettings& dialogSettings() const = 0;
};

}  // namespace cast
