// The pictures of a cast, which the cast host program carries beside the handshake. In a
// cast client's process: once the session's token has come, one sender of the chosen
// displays to the server, stopped when the session ends. In a cast server's process:
// the picture channel's listener, taking connections only from the peers the handshake
// admitted, and the window that shows their pictures over the server's display, both
// ended with the server's window. A peer that goes loses its channel at once.
#pragma once

#include <windows.h>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cast/channel/PeerAdmissions.h"
#include "cast/channel/PictureReceiver.h"
#include "cast/channel/PictureSender.h"
#include "cast/picture/PictureWindow.h"
#include "cast/tiles/PictureSource.h"
#include "os/SocketAddress.h"

namespace host {

class CastPictures {
 public:
  using SourceMaker = std::function<std::unique_ptr<quillora::cast::tiles::PictureSource>(const std::vector<RECT>&)>;
  struct Settings {
    // The server's listener; unset: every address, on the cast port of the profile (the
    // handshake's port number, so a client finds it at the address it was accepted by).
    std::optional<quillora::os::SocketAddress> listen;
    // The client's picture of its chosen displays; unset: the screens themselves.
    SourceMaker source;
    uint32_t frameEveryMs = 66;
  };

  explicit CastPictures(quillora::cast::channel::PeerAdmissions& admissions);
  ~CastPictures();
  CastPictures(const CastPictures&) = delete;
  CastPictures& operator=(const CastPictures&) = delete;

  // Tests, before either side starts.
  void configure(Settings settings) { settings_ = std::move(settings); }

  // The client's side, on its UI thread. A second call with the same session does nothing.
  void startSending(const quillora::os::SocketAddress& server, const std::string& token, const POINT* centres,
                    int32_t count);
  void stopSending();
  quillora::cast::channel::PictureSender* sender() { return sender_.get(); }

  // The server's side, on the thread of its window: the pictures show over the display
  // that window was placed on.
  bool startShowing(HWND serverWindow);
  void stopShowing();
  // The peer of this token went: its channel closes now. Any thread.
  void closeChannel(const std::string& token);
  quillora::cast::channel::PictureReceiver* receiver() { return receiver_.get(); }
  quillora::cast::picture::PictureWindow* window() { return window_.get(); }

  // The displays whose centres are given, each once, in that order; the primary one when
  // none of the points lies on a display.
  static std::vector<RECT> displaysAt(const POINT* centres, int32_t count);

 private:
  quillora::cast::channel::PeerAdmissions& admissions_;
  Settings settings_;
  // Client.
  std::string sendingToken_;
  std::unique_ptr<quillora::cast::tiles::PictureSource> source_;
  std::unique_ptr<quillora::cast::channel::PictureSender> sender_;
  // Server: the receiver is reached from the admissions' revocations on other threads.
  std::mutex receiverMutex_;
  std::unique_ptr<quillora::cast::picture::PictureWindow> window_;
  std::unique_ptr<quillora::cast::channel::PictureReceiver> receiver_;
};

}  // namespace host
