// What a phone app sends the remote server, cut into units from the byte stream: JSON
// requests (one balanced top-level object each) and binary frames (kind, u32 LE total
// length with the 5 header bytes, data). TCP keeps no read boundaries, so a unit may
// arrive in pieces or several in one read; the units and their order are the same
// however the bytes were split.
//
// Threads: the owner's (the receive thread), one parser per connection.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace quillora::remote {

class RemoteStreamParser {
 public:
  static constexpr size_t kMaxRequest = 4096;
  static constexpr uint8_t kDocumentFrame = 0x40;
  static constexpr uint8_t kNoteFrame = 0x80;
  // Data bytes a frame may carry: a document, a note database.
  static constexpr uint32_t kMaxDocumentData = 256u << 20;
  static constexpr uint32_t kMaxNoteData = 1u << 30;

  class Listener {
   public:
    virtual ~Listener() = default;
    // One JSON request; text is NUL-terminated after length bytes.
    virtual void onCommand(const char* text, size_t length) = 0;
    // A frame of size data bytes begins; false refuses it, and the connection is dropped.
    virtual bool onFrameBegin(uint8_t kind, uint32_t size) = 0;
    // The frame's next bytes as they arrive; false (the bytes could not be kept) drops.
    virtual bool onFrameData(const uint8_t* data, size_t length) = 0;
    // The frame is whole.
    virtual void onUpload(uint8_t kind, uint32_t size) = 0;
    // After a read that left a frame unfinished: percent of its data received so far.
    virtual void onReceiveProgress(uint8_t kind, int percent) = 0;
  };

  enum class Fault {
    kNone,
    kBadByte,          // a unit begins with a byte that begins none
    kRequestTooLong,   // a request longer than kMaxRequest
    kFrameTooShort,    // a total length below the header's 5 bytes
    kFrameTooLarge,    // more data than the kind may carry
    kRefused,          // the listener refused the frame or its bytes
  };

  explicit RemoteStreamParser(Listener& listener) : listener_(listener) { request_.reserve(kMaxRequest + 1); }

  // One read's bytes. False when the connection must be dropped (fault() says why); the
  // parser takes nothing more until reset.
  bool feed(const uint8_t* data, size_t length);

  // A new connection: an unfinished unit is forgotten.
  void reset();

  bool inFrame() const { return state_ == State::kFrameData; }
  Fault fault() const { return fault_; }
  static const char* faultText(Fault fault);

 private:
  enum class State { kBetween, kRequest, kFrameHeader, kFrameData, kFailed };

  bool fail(Fault fault);
  bool takeRequestByte(char c);
  bool beginFrame();
  bool takeFrameData(const uint8_t* data, size_t length, size_t* used);

  Listener& listener_;
  State state_ = State::kBetween;
  Fault fault_ = Fault::kNone;
  // The request being read: its bytes, brace depth, and where in a string it is.
  std::string request_;
  int depth_ = 0;
  bool inString_ = false;
  bool escaped_ = false;
  // The frame being read.
  uint8_t header_[5] = {};
  size_t headerBytes_ = 0;
  uint32_t frameSize_ = 0;
  uint32_t frameReceived_ = 0;
};

}  // namespace quillora::remote
