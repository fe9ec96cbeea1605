/*
 * Carries one HTTP exchange over a non-blocking socket and passes the collected answer to the
 * update service. start() creates an Exchange and returns; from then on the socket's events move
 * it along, first sending the request, then gathering the answer. Whichever event finishes it
 * calls end(), which goes through finish() to delete the exchange and notify the service. The
 * events need a running message loop on the thread that called start().
 */
#include "main/update/SocketUpdateFetch.h"

#include "platform/Log.h"
#include "platform/update/HttpReply.h"

namespace main {

using quillora::update::FetchEnd;
using quillora::update::HttpReply;

class SocketUpdateFetch::Exchange : public CAsyncSocket {
 public:
  Exchange(SocketUpdateFetch& owner, std::string request) : owner_(owner), request_(std::move(request)) {}

 protected:
  // Success needs no action here, because a connected socket also reports that it is ready to
  // send, and OnSend starts the request.
  void OnConnect(int error) override {
    if (error) end(FetchEnd::Failure::kConnect, error);
  }

  void OnSend(int error) override {
    if (error) {
      end(FetchEnd::Failure::kSend, error);
      return;
    }
    if (sent_ >= request_.size()) return;
    const int n = Send(request_.data() + sent_, static_cast<int>(request_.size() - sent_));
    if (n < 0) {
      // A full send buffer is not a failure: sent_ stays unchanged, and the next OnSend offers the
      // same bytes again.
      if (GetLastError() != WSAEWOULDBLOCK) end(FetchEnd::Failure::kSendFailed, 0);
      return;
    }
    sent_ += static_cast<size_t>(n);
  }

  void OnReceive(int error) override {
    if (error) {
      end(FetchEnd::Failure::kReceive, error);
      return;
    }
    const int result = readAvailable();
    if (owner_.service_) owner_.service_->onFetchBlock();  // may not end the exchange
    // Has to be the last statement, since end() deletes this object. A positive result is a normal
    // end and is passed on as error 0.
    if (result != 0) end(FetchEnd::Failure::kNone, result > 0 ? 0 : result);
  }

  void OnClose(int error) override {
    // The close can be announced while bytes are still waiting, so they are read before the answer
    // is handed over.
    readAvailable();
    end(FetchEnd::Failure::kNone, error);
  }

 private:
  // Reads what is waiting. 0 while more may come; 1 when the server closed or the cap was
  // reached; a negative socket error otherwise.
  int readAvailable() {
    char block[8192];
    for (;;) {
      // Checked before each read, so the collected size can pass the cap by at most one block of
      // 8192 bytes.
      if (received_.size() > HttpReply::kMaxReceived) return 1;
      const int n = Receive(block, sizeof block);
      if (n > 0) {
        received_.insert(received_.end(), block, block + n);
        continue;
      }
      if (n == 0) return 1;
      const int error = GetLastError();
      return error == WSAEWOULDBLOCK ? 0 : -error;
    }
  }

  void end(FetchEnd::Failure failure, int error) {
    FetchEnd result;
    result.failure = failure;
    // readAvailable() returns socket errors negated, so -10054 is turned back into 10054 here.
    result.error = error < 0 ? -error : error;
    result.received = std::move(received_);
    // Deletes this socket, inside its own handler: nothing of it is used below.
    owner_.finish(std::move(result));
  }

  SocketUpdateFetch& owner_;
  std::string request_;
  size_t sent_ = 0;
  std::vector<uint8_t> received_;
};

SocketUpdateFetch::SocketUpdateFetch() = default;
SocketUpdateFetch::~SocketUpdateFetch() = default;

// Drops a running exchange first. The new one is stored only once its connect is under way, so an
// early return closes its socket and leaves exchange_ empty.
SocketUpdateFetch::Start SocketUpdateFetch::start(const std::string& host, uint16_t port, const std::string& request) {
  cancel();
  auto exchange = std::make_unique<Exchange>(*this, request);
  if (!exchange->Create()) return Start::kCreateFailed;
  // The lookup blocks the calling thread until it is answered. An empty name is refused first,
  // because gethostbyname would resolve it to the local machine.
  const hostent* entry = host.empty() ? nullptr : gethostbyname(host.c_str());
  if (!entry || entry->h_addrtype != AF_INET || !entry->h_addr_list[0]) return Start::kResolveFailed;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(port);
  memcpy(&address.sin_addr, entry->h_addr_list[0], sizeof address.sin_addr);
  if (!exchange->Connect(reinterpret_cast<const SOCKADDR*>(&address), sizeof address) &&
      CAsyncSocket::GetLastError() != WSAEWOULDBLOCK) {
    return Start::kConnectFailed;
  }
  exchange_ = std::move(exchange);
  return Start::kStarted;
}

void SocketUpdateFetch::cancel() { exchange_.reset(); }

void SocketUpdateFetch::finish(FetchEnd end) {
  // Cleared before the service is told, so that onFetchEnded can start the next exchange from
  // inside the call.
  exchange_.reset();
  if (service_) service_->onFetchEnded(std::move(end));
}

}  // namespace main
