/*
 * Serves one phone at a time over TCP with two threads. The receive thread accepts a connection,
 * passes its bytes through the parser to Units, and closes it before accepting the next. The send
 * thread writes queued replies and calls onSendQueued when signalled. callbackLock_ covers the
 * access gate and the callbacks made for requests, uploads and progress; writeLock_ keeps writes
 * whole and the socket open under them; clientLock_ covers opening, interrupting and closing;
 * sendLock_ covers the reply queue. closeClient takes writeLock_ before clientLock_, and that
 * order must be kept.
 */
#include "remote/server/RemoteServerSocketContainer.h"

#include <utility>
#include <vector>

#include "platform/Log.h"
#include "remote/protocol/RemoteFileFrame.h"

namespace quillora::remote {

namespace {

constexpr size_t kReadSize = 4096;
constexpr uint32_t kReceiveWaitMs = 1000;   // how often an unanswered phone is looked at
constexpr uint32_t kSendStallMs = 15000;    // a phone that takes nothing for this long is gone
constexpr uint32_t kSendPollMs = 20;
constexpr size_t kPiecesPerWrite = 16;       // of a file sent: 64 KiB a write
constexpr uint32_t kAcceptRetryMs = 100;    // after a failed accept, so a lasting failure does not spin

// Expects host byte order, highest byte first: 0xC0A80001 gives 192.168.0.1. The longest address
// has 15 characters, which with the NUL just fills the array.
void dotted(uint32_t address, char (&out)[16]) {
  snprintf(out, sizeof out, "%u.%u.%u.%u", address >> 24, (address >> 16) & 255, (address >> 8) & 255,
           address & 255);
}

}  // namespace

// Hands the parser's units to the container: requests of an allowed phone, else held for
// the presenter's answer; frames written to the upload file as they arrive.
class RemoteServerSocketContainer::Units : public RemoteStreamParser::Listener {
 public:
  Units(RemoteServerSocketContainer& owner, uint32_t peer) : owner_(owner), peer_(peer) {}

  // A phone not yet allowed gets at most one question per connection. Its first request asks,
  // later ones are only offered to the gate to hold: three requests make one question and three
  // calls to hold. Once the phone is let go, its further requests are dropped here until
  // serveClient ends the connection.
  void onCommand(const char* text, size_t length) override {
    logDebug(QX_HERE, "RemoteData", "Receive Command(%u)", static_cast<unsigned>(length));
    os::MutexLock lock(owner_.callbackLock_);
    if (owner_.gate_.isAllowed(peer_)) {
      owner_.onCommand(peer_, text, length);
      return;
    }
    if (letGo_) return;
    const bool asking = question_ == 0;
    if (asking) {
      question_ = owner_.gate_.ask(peer_);
      if (question_ == 0) {
        letGo_ = true;
        owner_.traceLetGo(peer_);
        return;
      }
      // The container's copy lets answerApproval tell whether the question belongs to the phone
      // connected now.
      owner_.question_ = question_;
    }
    if (!owner_.gate_.hold(question_, text, length)) {
      logInfo(QX_HERE, "RemoteSvr", "request not held: the phone is not allowed yet");
    }
    // Comes after hold, so the request that raised the question is already with the gate when the
    // presenter hears of it.
    if (asking) owner_.onApprovalNeeded(peer_, question_);
  }

  // The question asked about this connection (0: none yet); whether it was let go
  // without one. Under the callback lock.
  uint32_t question() const { return question_; }
  bool letGo() const { return letGo_; }

  bool onFrameBegin(uint8_t kind, uint32_t size) override {
    logDebug(QX_HERE, "RemoteData", "Recv Header : %x, %u", kind, static_cast<unsigned>(size + 5));
    {
      // Held for the gate's check alone, so that making the file does not keep other callbacks
      // waiting. Unlike a request, a frame is not held for the answer: returning false makes the
      // parser fail and the connection close.
      os::MutexLock lock(owner_.callbackLock_);
      if (!owner_.gate_.isAllowed(peer_)) {
        logInfo(QX_HERE, "RemoteSvr", "a frame before the phone was allowed");
        return false;
      }
    }
    file_.reset();
    if (owner_.setup_.uploadPath.empty() ||
        owner_.setup_.files->open(owner_.setup_.uploadPath, os::FileSystem::OpenMode::create, file_) != 0) {
      logError(QX_HERE, "RemoteSvr", "the upload file could not be made");
      return false;
    }
    return true;
  }

  bool onFrameData(const uint8_t* data, size_t length) override {
    // The length fits the cast, since it never exceeds one read of kReadSize bytes.
    if (!file_ || file_->write(data, static_cast<uint32_t>(length)) != 0) {
      logError(QX_HERE, "RemoteSvr", "the upload could not be written");
      return false;
    }
    return true;
  }

  void onUpload(uint8_t kind, uint32_t size) override {
    // The file is flushed and closed before the owner is told, so the upload can be opened from
    // the callback. When the flush fails the owner hears nothing of the upload.
    const bool kept = file_ && file_->flush() == 0;
    file_.reset();
    if (!kept) return;
    os::MutexLock lock(owner_.callbackLock_);
    owner_.onUpload(peer_, kind, size);
  }

  void onReceiveProgress(uint8_t kind, int percent) override {
    os::MutexLock lock(owner_.callbackLock_);
    owner_.onReceiveProgress(kind, percent);
  }

 private:
  RemoteServerSocketContainer& owner_;
  const uint32_t peer_;
  uint32_t question_ = 0;  // under the callback lock
  bool letGo_ = false;     // under the callback lock
  std::unique_ptr<os::File> file_;
};

// The gate takes its clock from the member, as the parameter has been moved from by then; setup_
// must therefore be declared before gate_.
RemoteServerSocketContainer::RemoteServerSocketContainer(Setup setup)
    : setup_(std::move(setup)), gate_(*setup_.clock) {}

RemoteServerSocketContainer::~RemoteServerSocketContainer() { stop(); }

bool RemoteServerSocketContainer::start() {
  if (running_.load() || listener_.isOpen()) return false;
  os::SocketAddress bound;
  if (!listener_.open() || !listener_.setKeepAlive(kKeepAliveIdleMs, kKeepAliveIntervalMs) ||
      !listener_.bind(setup_.listenOn) || !listener_.listen(1) || !listener_.localAddress(bound)) {
    logError(QX_HERE, "RemoteSvr", "the listener could not be made on port %u", setup_.listenOn.portNumber());
    listener_.close();
    return false;
  }
  // Taken from the bound socket and not from the setup, so that asking for port 0 yields the port
  // the system chose.
  port_ = bound.portNumber();
  // Must be set before the threads start, because both loops end as soon as they see it false.
  running_.store(true);
  if (!receiveThread_.start([this] { receiveLoop(); }) || !sendThread_.start([this] { sendLoop(); })) {
    stop();
    return false;
  }
  return true;
}

void RemoteServerSocketContainer::stop() {
  // Goes first, before the waits are broken. A phone accepted too late for the check of
  // clientOpen_ below is then still noticed, since serveClient tests running_ before it receives.
  running_.store(false);
  if (listener_.isOpen()) listener_.interrupt();
  {
    os::MutexLock lock(clientLock_);
    if (clientOpen_.load()) {
      client_.shutdownSend();
      client_.interrupt();
    }
  }
  // These two wake the receive thread from its pause after a failed accept and the send thread
  // from its poll, so the joins need not wait those times out.
  stopWake_.set();
  sendEvent_.set();
  receiveThread_.join();
  sendThread_.join();
  listener_.close();
  closeClient();
  os::MutexLock lock(sendLock_);
  replies_.clear();
}

void RemoteServerSocketContainer::receiveLoop() {
  while (running_.load()) {
    os::SocketAddress from;
    const os::TcpSocket::Wait accepted = listener_.accept(client_, from, os::kWaitForever);
    if (accepted == os::TcpSocket::Wait::kInterrupted) break;
    if (accepted != os::TcpSocket::Wait::kReady) {
      stopWake_.wait(kAcceptRetryMs);
      continue;
    }
    {
      os::MutexLock lock(clientLock_);
      clientOpen_.store(true);
    }
    // The listener's values are not promised to pass to the accepted socket.
    client_.setKeepAlive(kKeepAliveIdleMs, kKeepAliveIntervalMs);
    const uint32_t peer = from.hostAddress();
    char address[16];
    dotted(peer, address);
    RemoteAccessGate::Admit admit;
    {
      os::MutexLock lock(callbackLock_);
      admit = gate_.admit(peer);
    }
    // Turned away before onConnect, so the owner sees neither a connect nor a disconnect for this
    // phone.
    if (admit == RemoteAccessGate::Admit::kTurnAway) {
      logInfo(QX_HERE, "RemoteSvr", "Turned away : %s", address);
      closeClient();
      continue;
    }
    onConnect(peer);
    logDebug(QX_HERE, "RemoteSvr", "Connected : %s", address);
    Units units(*this, peer);
    serveClient(peer, units);
    {
      os::MutexLock lock(callbackLock_);
      // Leaving before the answer counts as a refusal; the question stays with the
      // presenter until its time runs out.
      if (units.question() != 0) gate_.connectionEnded(units.question());
      // Cleared so that a late refusal of this phone's question cannot drop the phone that
      // connects next.
      question_ = 0;
      onDisconnect(peer);
    }
    closeClient();
  }
}

// The caller holds callbackLock_, which the gate's counts need. Lines are limited through
// refusalTraces_, and the number left out is told in the next line written.
void RemoteServerSocketContainer::traceLetGo(uint32_t peer) {
  char address[16];
  dotted(peer, address);
  uint32_t heldBack = 0;
  if (refusalTraces_.pass(0, setup_.clock->now(), heldBack)) {
    logInfo(QX_HERE, "RemoteSvr",
            "Let go without a question : %s (%u questions open, %u phones let go so far, %u since the last line)",
            address, static_cast<unsigned>(gate_.openQuestions()), static_cast<unsigned>(gate_.refusedQuietly()),
            static_cast<unsigned>(heldBack));
  }
}

void RemoteServerSocketContainer::serveClient(uint32_t peer, Units& units) {
  // A new parser for each connection, so a unit cut off by the last phone cannot run into this
  // one's bytes.
  RemoteStreamParser parser(units);
  std::vector<uint8_t> buffer(kReadSize);
  // Whether the phone must go: let go without a question, or its question closed
  // unanswered (its time ran out). Looked at after every read and every quiet wait, so
  // that a phone that keeps sending cannot outstay its time.
  const auto mustGo = [&] {
    os::MutexLock lock(callbackLock_);
    if (units.letGo()) return true;
    // Being allowed is tested too, since a question that was answered with yes is no longer open
    // either.
    if (units.question() != 0 && !gate_.isAllowed(peer) && !gate_.isOpen(units.question())) {
      logInfo(QX_HERE, "RemoteSvr", "no answer for the phone in time");
      return true;
    }
    return false;
  };
  while (running_.load()) {
    int32_t length = 0;
    const os::TcpSocket::Wait got = client_.receive(buffer.data(), static_cast<int32_t>(buffer.size()), length,
                                                    kReceiveWaitMs);
    if (got == os::TcpSocket::Wait::kTimeout) {
      if (mustGo()) return;
      continue;
    }
    if (got == os::TcpSocket::Wait::kInterrupted) return;
    if (got == os::TcpSocket::Wait::kError) {
      logDebug(QX_HERE, "RemoteData", "Disconnected By Server : error");
      return;
    }
    logDebug(QX_HERE, "RemoteData", "recv %d", static_cast<int>(length));
    // A ready receive of no bytes is the phone closing its side, not an empty read to try again.
    if (length == 0) {
      logDebug(QX_HERE, "RemoteData", "Disconnected By Client");
      return;
    }
    // False covers both bytes the protocol does not know and a frame that Units refused or could
    // not write.
    if (!parser.feed(buffer.data(), static_cast<size_t>(length))) {
      logDebug(QX_HERE, "RemoteData", "Disconnected By Server - %s", RemoteStreamParser::faultText(parser.fault()));
      return;
    }
    if (mustGo()) return;
  }
}

void RemoteServerSocketContainer::closeClient() {
  {
    // A send in progress ends at once, then gives the socket up.
    os::MutexLock lock(clientLock_);
    if (!clientOpen_.load()) return;
    // Done under clientLock_ alone: a send may hold writeLock_ for as long as kSendStallMs, and
    // waiting for that lock first would mean waiting the stall out.
    client_.interrupt();
  }
  os::MutexLock write(writeLock_);
  os::MutexLock lock(clientLock_);
  client_.close();
  clientOpen_.store(false);
}

// Only breaks the socket's waits; the receive thread then leaves serveClient and does the closing.
// It takes no writeLock_, so it can be called under callbackLock_ without waiting for a send.
void RemoteServerSocketContainer::dropClient() {
  os::MutexLock lock(clientLock_);
  if (clientOpen_.load()) client_.interrupt();
}

void RemoteServerSocketContainer::answerApproval(uint32_t address, uint32_t question, bool allow) {
  os::MutexLock lock(callbackLock_);
  const RemoteAccessGate::Answer answer = gate_.answer(address, question, allow);
  if (!answer.settled) {
    logInfo(QX_HERE, "RemoteSvr", "an answer to question %u, no longer open: nothing done",
            static_cast<unsigned>(question));
    return;
  }
  if (!allow) {
    // The phone that asked may have left and another may be connected by now; only the one this
    // question belongs to is dropped.
    if (question_ == question) dropClient();
    return;
  }
  // The held requests run under the same lock as new ones, so a request arriving meanwhile comes
  // after them.
  for (const std::string& request : answer.held) onCommand(address, request.c_str(), request.size());
}

// True only for the moment of asking; answerApproval checks again and does nothing for a question
// settled in between.
bool RemoteServerSocketContainer::questionOpen(uint32_t address, uint32_t question) {
  os::MutexLock lock(callbackLock_);
  return gate_.isOpen(address, question);
}

// Success means queued, not sent. No event is set: the send thread looks at the queue after each
// wait of at most kSendPollMs.
bool RemoteServerSocketContainer::sendText(const char* text, size_t length) {
  if (!clientOpen_.load() || length == 0) return false;
  {
    os::MutexLock lock(sendLock_);
    replies_.emplace_back(text, length);
  }
  return true;
}

bool RemoteServerSocketContainer::writeNow(const uint8_t* data, size_t length) {
  os::MutexLock write(writeLock_);
  // Looked at under writeLock_, which closeClient also needs before it closes, so the socket stays
  // open for the whole send. The stall limit is passed on so that a phone that reads nothing
  // cannot hold the thread forever.
  return clientOpen_.load() && client_.sendAll(data, static_cast<int32_t>(length), kSendStallMs);
}

void RemoteServerSocketContainer::flushReplies() {
  for (;;) {
    {
      os::MutexLock lock(sendLock_);
      if (replies_.empty()) return;
    }
    // A file queued before this reply goes first: its signal was given before the reply
    // was queued, so it shows now even when the last wait ended just before it.
    if (sendEvent_.wait(0) && running_.load()) onSendQueued();
    std::string reply;
    {
      os::MutexLock lock(sendLock_);
      // The queue was unlocked while onSendQueued ran, so it is looked at again before its front
      // is taken.
      if (replies_.empty()) return;
      // Moved out so that sendText can go on queuing while this reply is being written.
      reply = std::move(replies_.front());
      replies_.pop_front();
    }
    for (size_t sent = 0; sent < reply.size();) {
      const size_t piece = std::min(kReadSize, reply.size() - sent);
      if (!writeNow(reinterpret_cast<const uint8_t*>(reply.data() + sent), piece)) {
        logDebug(QX_HERE, "RemoteSvr", "Send Error");
        return;
      }
      sent += piece;
      os::MutexLock lock(callbackLock_);
      // A reply of 10000 bytes goes out as 4096, 4096 and 1808, and reports 40, 81 and 100.
      // Progress follows a write that succeeded, with writeLock_ already given back.
      onSendProgress(static_cast<int>(uint64_t{sent} * 100 / reply.size()));
    }
    logDebug(QX_HERE, "RemoteData", "Send Complete (%u)", static_cast<unsigned>(reply.size()));
  }
}

bool RemoteServerSocketContainer::sendFile(os::Utf16View path) {
  if (!clientOpen_.load()) return false;
  std::unique_ptr<os::File> file;
  int64_t size = 0;
  if (setup_.files->open(path, os::FileSystem::OpenMode::read, file) != 0 || file->size(size) != 0 || size < 0) {
    logError(QX_HERE, "RemoteSvr", "the file to send could not be opened");
    return false;
  }
  RemoteFileFrame frame;
  // The size is fixed here, before any data is read, which is why a read that brings fewer bytes
  // than asked for ends the send below.
  if (!frame.begin(static_cast<uint64_t>(size))) return false;
  // The 4096-byte pieces are the progress steps; they go out 16 to a write, since each
  // send is a call into Wine's server: 4096 bytes a call made 100 MB take seconds.
  std::vector<uint8_t> batch(RemoteFileFrame::kPiece * kPiecesPerWrite);
  int percents[kPiecesPerWrite] = {};
  while (!frame.done()) {
    size_t used = 0;
    size_t pieces = 0;
    while (!frame.done() && pieces < kPiecesPerWrite) {
      size_t fileBytes = 0;
      // The piece's header bytes, if it has any, are put at the start of its place in the batch,
      // and the file's bytes are read in right behind them.
      const size_t header = frame.nextPiece(batch.data() + used, &fileBytes);
      uint32_t read = 0;
      if (fileBytes > 0 && (file->read(batch.data() + used + header, static_cast<uint32_t>(fileBytes), read) != 0 ||
                            read != fileBytes)) {
        logError(QX_HERE, "RemoteSvr", "the file to send could not be read");
        return false;
      }
      used += header + fileBytes;
      // Kept until the batch is written, so progress is not reported for bytes still in memory.
      percents[pieces++] = frame.sent(header + fileBytes);
    }
    if (!writeNow(batch.data(), used)) {
      logDebug(QX_HERE, "RemoteSvr", "Send Error");
      return false;
    }
    os::MutexLock lock(callbackLock_);
    // The pieces of a batch are reported one by one, so up to 16 calls follow each write.
    for (size_t i = 0; i < pieces; ++i) onSendProgress(percents[i]);
  }
  logDebug(QX_HERE, "RemoteData", "Send Complete (%u)", static_cast<unsigned>(frame.total()));
  return true;
}

void RemoteServerSocketContainer::sendLoop() {
  while (running_.load()) {
    // running_ is tested again because stop sets the same event to end the wait, and that must not
    // count as a queued file. Replies are looked for after a timeout as well.
    if (sendEvent_.wait(kSendPollMs) && running_.load()) onSendQueued();
    flushReplies();
  }
}

}  // namespace quillora::remote
