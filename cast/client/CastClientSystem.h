// What the cast client takes from the system, behind one seam: the monitor list (Wine
// has a single monitor), the tick its key window counts down by, the computer's name and
// the opening of a session (a socket the system may refuse).
#pragma once

#include <windows.h>

#include <cstdint>
#include <string>
#include <vector>

#include "cast/handshake/CastClientLink.h"
#include "cast/model/MonitorChoice.h"
#include "classlib/CString.h"

namespace cast {

class CastClientSystem {
 public:
  virtual ~CastClientSystem() = default;
  // The monitors in EnumDisplayMonitors order.
  virtual std::vector<quillora::cast::ClientMonitor> monitors();
  virtual uint32_t now();
  // The DNS host name, at most 80 characters.
  virtual CString hostName();
  // Opens the session: 1, or 0 when it could not be opened.
  virtual int openSession(quillora::cast::CastClientLink& link, const quillora::os::SocketAddress& server,
                          const std::string& hello);

  static CastClientSystem& real();
};

}  // namespace cast
