/*
 * Answers what a cast or remote mode reports to its host or asks of it, through numbered codes
 * with variadic arguments and through window creators. The mode's windows and states are written
 * into the shared state memory, and after a change of state the board's main window is posted an
 * event. Peers that the server accepts go into the admissions, while a client's session report
 * starts its picture sender. Without state memory those records and notices are skipped, but
 * pictures still run.
 */
#include "launchers/host/CastHost.h"

#include <cstdarg>
#include <cstring>

#include "cast/handshake/SessionToken.h"
#include "launchers/host/ModeRecord.h"
#include "launchers/host/RemoteRelay.h"
#include "platform/Log.h"
#include "platform_windows/host/HostCodes.h"

namespace host {

namespace {

constexpr int32_t kNotifyCastWindow = 11;
constexpr int32_t kCastServerState = 3;
constexpr int32_t kCastClientState = 5;

// A sockaddr_in as the cast codes hand it: the same 16 bytes as SocketAddress.
quillora::os::SocketAddress addressOf(const void* in) {
  quillora::os::SocketAddress a;
  if (in) std::memcpy(&a, in, sizeof a);
  return a;
}
constexpr int32_t kRemoteAppLeft = 11;
constexpr int32_t kRemoteServerState = 13;
constexpr int32_t kRemoteServerWindow = 14;

}  // namespace

CastHost::CastHost(StateMemory* memory, const wchar_t* reporter) : BoardHost(memory, reporter), pictures_(admissions_) {
  // Revoking a peer in cast touches the admissions alone; this callback is what turns it into the
  // end of that peer's picture channel.
  admissions_.onRevoked([this](const std::string& token) { pictures_.closeChannel(token); });
}

HWND CastHost::boardWindow() const {
  HWND main = memory_ ? memory_->window(state::kMainWindow) : nullptr;
  // The record can still hold the handle of a window that is gone; callers then get null and post
  // nothing.
  return main && IsWindow(main) ? main : nullptr;
}

void CastHost::keepWindow(ModeWindows::Mode mode, HWND window) {
  if (!memory_) return;
  // A null window is stored too and so clears the field, while the process id stays as it was.
  memory_->setWindow(modeWindowField(mode), window);
  // A mode started without the board's host has no process id there yet.
  if (window) memory_->write32(modeProcessField(mode), GetCurrentProcessId());
}

int32_t CastHost::notify(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  if (code == kNotifyCastWindow && memory_) {
    HWND window = va_arg(args, HWND);
    if (window) {
      result = addDiscoveryWindow(*memory_, window) ? 1 : 0;
      if (!result) quillora::logError(QX_HERE, "Host", "no room for another discovery window");
    } else {
      // A null window names no slot, so this process's registrations are taken out by its process
      // id.
      removeDiscoveryWindows(*memory_, GetCurrentProcessId());
    }
  }
  va_end(args);
  return result;
}

void CastHost::setCastWindowCreator(WindowCreator creator, int32_t server, int32_t, int32_t) {
  const ModeWindows::Mode mode = server ? ModeWindows::kCastServer : ModeWindows::kCastClient;
  // The mode ends: its pictures end before its window goes.
  if (!creator) {
    if (server) pictures_.stopShowing();
    else pictures_.stopSending();
  }
  const HWND window = modeWindows_.hand(mode, creator);
  keepWindow(mode, window);
  // The display needs the mode's window, so it starts last; a client's sender waits for the
  // session report in cast.
  if (server && window) pictures_.startShowing(window);
}

int32_t CastHost::cast(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  if (code == kCastClientState) {
    // Read and dropped: variadic arguments come in order, so without this the next read would take
    // the first argument for the state.
    va_arg(args, int32_t);
    const int32_t clientState = va_arg(args, int32_t);
    int32_t count = 0;
    const POINT* centres = nullptr;
    // Further arguments are read for state 3 alone; for other states the record gets a count of 0
    // and no centres.
    if (clientState == 3) {
      count = va_arg(args, int32_t);
      centres = va_arg(args, const POINT*);
      const void* server = va_arg(args, const void*);
      const char* session = va_arg(args, const char*);
      // A token only with its server, and only in its one form; the token is never traced.
      if (server && session && quillora::cast::isSessionToken(session)) {
        clientSession_ = ClientSession{addressOf(server), session};
        pictures_.startSending(clientSession_.server, clientSession_.token, centres, count);
        quillora::logInfo(QX_HERE, "Host", "cast session to %u.%u.%u.%u", clientSession_.server.address[0],
                          clientSession_.server.address[1], clientSession_.server.address[2],
                          clientSession_.server.address[3]);
      }
    } else {
      clientSession_ = ClientSession{};
      pictures_.stopSending();
    }
    if (memory_) {
      // Written before the post, so that the board finds the new state when the event arrives.
      // This happens even when the session above was not accepted.
      writeCastState(*memory_, clientState, centres, count);
      if (HWND main = boardWindow()) PostMessageW(main, kCastEventMessage, kCastStateChanged, 0);
    }
  } else if (code == kCastPeerAccepted) {
    const void* peer = va_arg(args, const void*);
    const char* session = va_arg(args, const char*);
    if (peer && session) admissions_.admit(addressOf(peer), session);
  } else if (code == kCastPeerLeft) {
    const void* peer = va_arg(args, const void*);
    if (peer) admissions_.revoke(addressOf(peer));
  } else if (code == kCastServerState) {
    // The reported state is not read; the trace goes by whether the mode has a window.
    quillora::logInfo(QX_HERE, "Host", "cast server %s", modeWindows_.window(ModeWindows::kCastServer) ? "up" : "down");
  }
  va_end(args);
  return 0;
}

void CastHost::setRemoteWindowCreator(WindowCreator creator) {
  keepWindow(ModeWindows::kRemoteServer, modeWindows_.hand(ModeWindows::kRemoteServer, creator));
}

int32_t CastHost::remote(int32_t code, ...) {
  va_list args;
  va_start(args, code);
  int32_t result = 0;
  switch (code) {
    case kRemoteServerState:
      if (memory_) {
        memory_->write32(state::kRemoteState, static_cast<uint32_t>(va_arg(args, int32_t)));
        if (HWND main = boardWindow()) PostMessageW(main, kRemoteEventMessage, kRemoteStateChanged, 0);
      }
      break;
    case kRemoteServerWindow: {
      // The handle comes as a 32-bit integer. Windows keeps handles to 32 significant bits, so
      // widening it with its sign gives the handle back.
      HWND window = reinterpret_cast<HWND>(static_cast<intptr_t>(va_arg(args, int32_t)));
      if (memory_ && window) memory_->setWindow(state::kRemoteWindow, window);
      break;
    }
    case kRemoteAppLeft:
      quillora::logInfo(QX_HERE, "Host", "remote app left");
      break;
    case kRemoteOwnsWindow: {
      HWND window = va_arg(args, HWND);
      result = modeWindows_.owns(ModeWindows::kRemoteServer, window) ? 1 : 0;
      break;
    }
    default: {
      // The relay is handed three values whatever the code; those the code does not carry stay 0.
      // Codes 9 and 19 pass the text before the number.
      int32_t values[3] = {};
      const wchar_t* text = nullptr;
      if (code == 9 || code == 19) {
        text = va_arg(args, const wchar_t*);
        values[0] = va_arg(args, int32_t);
      } else if (code == 4) {
        for (int32_t& value : values) value = va_arg(args, int32_t);
      }
      HWND remoteWindow = modeWindows_.window(ModeWindows::kRemoteServer);
      if (!relayRemoteRequest(boardWindow(), remoteWindow, code, values, text)) {
        quillora::logError(QX_HERE, "Host", "remote code %d not handled here", static_cast<int>(code));
      }
      break;
    }
  }
  va_end(args);
  return result;
}

}  // namespace host
