// The LAN discovery and MDP classes under the namespace name that the board, cast and
// remote code use for them.
#pragma once

#include "platform/net/wDiscovery.h"
#include "platform/net/wMdpClientSocket.h"
#include "platform/net/wMdpServerSocket.h"
#include "platform/net/wMdpServerSocketContainer.h"

namespace wDataCommunication = quillora::net;
