// The common base of the MDP client socket and the server's per-peer object.
#pragma once

namespace quillora::net {

class wSocketEndPoint {};

}  // namespace quillora::net
