/*
 * Runs either end of a cast's picture stream: startSending turns the chosen points into display
 * rectangles, builds a picture source over them and hands it to a sender, while startShowing opens
 * a window and hands it to a receiver as its sink. Sender and receiver hold raw pointers to their
 * source and window, so both stop functions end the user before the thing used. Only the receiver
 * pointer is guarded by a mutex, because closeChannel may come from other threads.
 */
#include "launchers/host/CastPictures.h"

#include "cast/handshake/HandshakeServer.h"
#include "cast/picture/ChosenScreens.h"
#include "classlib/CProfile.h"
#include "classlib/RegistryProfileStore.h"
#include "platform/Log.h"

namespace host {

namespace {

constexpr const char* kTrace = "Host";

uint16_t profileCastPort() {
  RegistryProfileStore store;
  CProfile profile(&store);
  const UINT port = profile.GetProfileInt(CString(L"Cast"), CString(L"SvrPort"),
                                          quillora::cast::HandshakeServer::kDefaultPort);
  // Out of range values fall back to the default instead of being cut to 16 bits: 70000 would
  // otherwise become 4464.
  return port >= 1 && port <= 65535 ? static_cast<uint16_t>(port) : quillora::cast::HandshakeServer::kDefaultPort;
}

}  // namespace

// Only a reference is kept, and the receiver is given its address, so the admissions must outlive
// this object.
CastPictures::CastPictures(quillora::cast::channel::PeerAdmissions& admissions) : admissions_(admissions) {}

CastPictures::~CastPictures() {
  stopSending();
  stopShowing();
}

std::vector<RECT> CastPictures::displaysAt(const POINT* centres, int32_t count) {
  std::vector<RECT> displays;
  // A null array skips the loop and ends in the primary display fallback below.
  for (int32_t i = 0; centres && i < count; ++i) {
    HMONITOR monitor = MonitorFromPoint(centres[i], MONITOR_DEFAULTTONULL);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!monitor || !GetMonitorInfoW(monitor, &info)) continue;
    bool known = false;
    // Two points on one monitor yield the same rectangle, so (100,100) and (960,540) on a single
    // 1920x1080 display give one entry.
    for (const RECT& r : displays) known = known || EqualRect(&r, &info.rcMonitor);
    if (!known) displays.push_back(info.rcMonitor);
  }
  if (displays.empty()) {
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info)) {
      displays.push_back(info.rcMonitor);
    }
  }
  return displays;
}

void CastPictures::startSending(const quillora::os::SocketAddress& server, const std::string& token,
                                const POINT* centres, int32_t count) {
  // A sender that has ended by itself does not count as running, so the same token then starts a
  // new one.
  if (sender_ && token == sendingToken_ && !sender_->ended()) return;
  stopSending();
  const std::vector<RECT> displays = displaysAt(centres, count);
  source_ = settings_.source ? settings_.source(displays)
                             : std::make_unique<quillora::cast::picture::ChosenScreens>(displays);
  // The token is still empty here after stopSending, so a later call with the same session tries
  // again.
  if (!source_) return;
  quillora::cast::channel::PictureSender::Settings s;
  s.server = server;
  s.token = token;
  s.frameEveryMs = settings_.frameEveryMs;
  s.source = source_.get();
  sender_ = std::make_unique<quillora::cast::channel::PictureSender>(s);
  if (!sender_->start()) {
    quillora::logError(QX_HERE, kTrace, "picture sender not started");
    sender_.reset();
    source_.reset();
    return;
  }
  sendingToken_ = token;
}

void CastPictures::stopSending() {
  if (sender_) sender_->stop();
  sender_.reset();
  source_.reset();
  sendingToken_.clear();
}

bool CastPictures::startShowing(HWND serverWindow) {
  stopShowing();
  MONITORINFO info = {};
  info.cbSize = sizeof info;
  if (!GetMonitorInfoW(MonitorFromWindow(serverWindow, MONITOR_DEFAULTTOPRIMARY), &info)) return false;
  auto window = std::make_unique<quillora::cast::picture::PictureWindow>();
  if (!window->create(info.rcMonitor)) {
    quillora::logError(QX_HERE, kTrace, "no picture window");
    return false;
  }
  quillora::cast::channel::PictureReceiver::Settings s;
  s.local = settings_.listen ? *settings_.listen : quillora::os::SocketAddress::ipv4(0, profileCastPort());
  s.admissions = &admissions_;
  s.sink = window.get();
  auto receiver = std::make_unique<quillora::cast::channel::PictureReceiver>(s);
  if (!receiver->start()) {
    quillora::logError(QX_HERE, kTrace, "picture channel not listening");
    return false;
  }
  // Published only once listening; on the earlier failures the locals are destroyed in reverse
  // order, receiver before window.
  std::lock_guard<std::mutex> lock(receiverMutex_);
  window_ = std::move(window);
  receiver_ = std::move(receiver);
  return true;
}

void CastPictures::stopShowing() {
  std::unique_ptr<quillora::cast::channel::PictureReceiver> receiver;
  {
    std::lock_guard<std::mutex> lock(receiverMutex_);
    // Taken out under the lock but stopped outside it, so a closeChannel arriving meanwhile finds
    // null and returns without waiting for the stop.
    receiver.swap(receiver_);
  }
  // The channels' threads end before the window they draw into goes.
  if (receiver) receiver->stop();
  receiver.reset();
  window_.reset();
}

void CastPictures::closeChannel(const std::string& token) {
  // Held through the call, so stopShowing cannot take and destroy the receiver while it is in use.
  std::lock_guard<std::mutex> lock(receiverMutex_);
  if (receiver_) receiver_->closeChannel(token);
}

}  // namespace host
