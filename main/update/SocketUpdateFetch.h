// The update exchanges over real sockets: one CAsyncSocket at a time on the UI thread,
// connected to the IPv4 address of the configured host, the whole answer collected until
// the server closes (capped), then handed to the service.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "classlib/wnd/CAsyncSocket.h"
#include "platform/update/UpdateService.h"

namespace main {

class SocketUpdateFetch : public quillora::update::UpdateFetch {
 public:
  SocketUpdateFetch();
  ~SocketUpdateFetch() override;
  // The service that gets the blocks and the end; set before the first start.
  void attach(quillora::update::UpdateService* service) { service_ = service; }

  Start start(const std::string& host, uint16_t port, const std::string& request) override;
  void cancel() override;

 private:
  class Exchange;
  void finish(quillora::update::FetchEnd end);

  quillora::update::UpdateService* service_ = nullptr;
  std::unique_ptr<Exchange> exchange_;
};

}  // namespace main
