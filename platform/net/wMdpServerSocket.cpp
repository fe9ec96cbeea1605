/*
 * Empty defaults for the two callbacks, so an owner overrides just the events it acts on.
 */
#include "platform/net/wMdpServerSocket.h"

namespace quillora::net {

wMdpServerSocket::~wMdpServerSocket() = default;

void wMdpServerSocket::onAccepted() {}

void wMdpServerSocket::onClose(uint8_t, wMdpServerSocketContainer*) {}

}  // namespace quillora::net
