/*
 * Starts Winsock 2.2 at the first call of winsockStarted and remembers the outcome; the function's
 * static object calls WSACleanup at program exit if that start succeeded.
 */
#include <winsock2.h>

#include "os/SocketNative.h"

namespace quillora::os {
namespace {

class WinsockSession {
 public:
  WinsockSession() {
    WSADATA data;
    started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
  }
  ~WinsockSession() {
    if (started_) WSACleanup();
  }
  bool started() const { return started_; }

 private:
  bool started_;
};

}  // namespace

bool winsockStarted() {
  static WinsockSession session;
  return session.started();
}

}  // namespace quillora::os
