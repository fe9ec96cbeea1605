// The host object that "QuilloraCast.exe" hands to the library in a cast or remote mode
// process: the board host's answers (state memory, profile, advices), and the mode's own
// part of the state memory's mode record (window, state, monitor centres, the windows
// that asked for discovery events), with the app's requests passed on to the board.
#pragma once

#include <string>

#include "cast/channel/PeerAdmissions.h"
#include "launchers/host/BoardHost.h"
#include "launchers/host/CastPictures.h"
#include "os/SocketAddress.h"

namespace host {

class CastHost : public BoardHost {
 public:
  // memory: the board host's state memory, or null when no board runs.
  CastHost(StateMemory* memory, const wchar_t* reporter);

  int32_t notify(int32_t code, ...) override;
  void setCastWindowCreator(WindowCreator creator, int32_t server, int32_t first, int32_t second) override;
  int32_t cast(int32_t code, ...) override;
  void setRemoteWindowCreator(WindowCreator creator) override;
  int32_t remote(int32_t code, ...) override;

  // The server side: the peers accepted now and their session tokens (cast 9 and 10),
  // which the picture channel takes connections by.
  quillora::cast::channel::PeerAdmissions& pictureAdmissions() { return admissions_; }
  // The client side: where its pictures go and under which session (cast 5, state 3,
  // with the server and the token); no token while none came.
  struct ClientSession {
    quillora::os::SocketAddress server;
    std::string token;
  };
  ClientSession clientSession() const { return clientSession_; }
  // What carries the pictures: the client's sender and the server's channel and window.
  CastPictures& pictures() { return pictures_; }

 private:
  void keepWindow(ModeWindows::Mode mode, HWND window);
  HWND boardWindow() const;

  quillora::cast::channel::PeerAdmissions admissions_;
  ClientSession clientSession_;  // host thread only
  CastPictures pictures_;  // after the admissions, whose revocations reach it
};

}  // namespace host
