#include "classlib/wnd/CAsyncSocket.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <thread>

namespace {

// Messages of this thread for ms milliseconds, or until done.
void pump(DWORD ms, const std::function<bool()>& done = [] { return false; }) {
  const DWORD start = GetTickCount();
  while (GetTickCount() - start < ms && !done()) {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&message);
    Sleep(2);
  }
}

struct Counting : CAsyncSocket {
  int events = 0;
  void OnReceive(int) override { ++events; }
  void OnClose(int) override { ++events; }
  void OnConnect(int) override { ++events; }
  void OnSend(int) override { ++events; }
};

Counting* successor = nullptr;
bool deleted = false;

// Reads its data and deletes itself inside OnReceive while the server's close is queued
// behind, then makes a new socket, which the system may give the same handle.
struct SelfDeleting : CAsyncSocket {
  void OnReceive(int) override {
    Sleep(50);  // the server's close is queued by now
    char block[64];
    Receive(block, sizeof block);
    delete this;
    deleted = true;
    successor = new Counting();
    successor->Create();
  }
  void OnClose(int) override { ADD_FAILURE() << "the close came before the data"; }
};

TEST(CAsyncSocket, ASocketDeletedInItsOwnHandlerTakesItsQueuedEventsAlong) {
  WSADATA data;
  WSAStartup(MAKEWORD(2, 2), &data);
  const SOCKET listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  int length = sizeof address;
  getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
  listen(listener, 1);
  std::thread server([&] {
    const SOCKET peer = accept(listener, nullptr, nullptr);
    send(peer, "abc", 3, 0);
    closesocket(peer);
  });

  auto* client = new SelfDeleting();
  ASSERT_TRUE(client->Create());
  if (!client->Connect(reinterpret_cast<sockaddr*>(&address), sizeof address)) {
    ASSERT_EQ(CAsyncSocket::GetLastError(), WSAEWOULDBLOCK);
  }
  pump(20000, [] { return deleted; });
  server.join();
  ASSERT_TRUE(deleted);
  pump(300);
  ASSERT_NE(successor, nullptr);
  EXPECT_EQ(successor->events, 0) << "an event of the deleted socket reached its successor";
  delete successor;
  closesocket(listener);
  WSACleanup();
}

}  // namespace
